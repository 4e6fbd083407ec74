#!/usr/bin/env bash
# The real binary on an X server: SIGTERM and a closed terminal (SIGHUP) each end the game
# through its shutdown, with exit code 0 and the start-up log complete.
set -euo pipefail
built="$1"
source "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)
start_x
for signal in TERM HUP; do
  make_game_folder "$work/$signal" "$built"
  start_game "$work/$signal"
  find_game_window >/dev/null
  kill -s "$signal" "$GAME_PID"
  wait_game
  if [ "$GAME_CODE" != "0" ]; then
    echo "SIG$signal: exit code $GAME_CODE, expected 0"; cat "$work/$signal/stderr.txt"; exit 1
  fi
  if [ "$(tail -n 1 "$work/$signal/log.txt")" != "fonts" ]; then
    echo "SIG$signal: log.txt is not complete:"; cat "$work/$signal/log.txt"; exit 1
  fi
done
rm -rf "$work"
echo "SIGTERM and SIGHUP end the game with exit code 0"
