#!/usr/bin/env bash
# The real binary on an X server: it opens its window, a close request ends it with exit code 0
# and the start-up log holds its eleven lines.
set -euo pipefail
built="$1"
source "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)
start_x
make_game_folder "$work/game" "$built"
start_game "$work/game"
win=$(find_game_window)
# Alt+F4 to the focused window, again until the game has gone (a loaded machine may take a while
# to give it the focus and to reach the message loop).
for _ in $(seq 1 40); do
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key alt+F4 2>/dev/null || true
  sleep 0.5
  kill -0 "$GAME_PID" 2>/dev/null || break
done
wait_game
if [ "$GAME_CODE" != "0" ]; then
  echo "exit code $GAME_CODE, expected 0"; cat "$work/game/stderr.txt"; exit 1
fi
expected=$'windows\n->create the Direct3D interface\n->create a device class\n->turn on the 3D lighting\n->create an audio voice\n->create graphics\n->create lights\nD3D\nDInput\nsounds\nfonts'
actual=$(cat "$work/game/log.txt")
if [ "$actual" != "$expected" ]; then
  echo "log.txt differs:"; echo "$actual"; exit 1
fi
rm -rf "$work"
echo "window closed, exit code 0, log.txt complete"
