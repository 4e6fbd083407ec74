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
close_with_alt_f4 "$win"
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
