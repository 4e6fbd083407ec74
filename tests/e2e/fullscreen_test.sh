#!/usr/bin/env bash
# The real binary in full screen on an X server without a window manager: the window covers the
# whole 1024 x 768 screen from its top-left corner, with the 800 x 600 back buffer stretched over
# it (sky in both top corners, the floor in the bottom corners), and Alt+F4 ends it with exit
# code 0.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
XVFB_SIZE=1024x768x24 begin_game_test "$@"
sed -i 's/^fullscreen=0/fullscreen=1/' "$work/game/settings.ini"
start_game "$work/game"
win=$(find_game_window)

sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" 1022 1 77 121 255; }
# The floor fills the bottom corners: nothing there is the black of an uncovered screen.
floor() { [ "$(count_near "$SHOT" 0 748 20 20 0 0 0)" = 0 ] && [ "$(count_near "$SHOT" 1004 748 20 20 0 0 0)" = 0 ]; }
covered() { sky && floor; }
for _ in $(seq 1 60); do
  import -window root "$out/1-screen.png" 2>/dev/null && SHOT="$out/1-screen.png" covered && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended"
  sleep 0.5
done
SHOT="$out/1-screen.png" covered || fail "the game does not cover the screen (last grab: $out/1-screen.png)"
geometry=$(xdotool getwindowgeometry "$win")
# Matched in the shell: `echo | grep -q` under pipefail fails when grep quits before echo ends.
[[ "$geometry" == *"Position: 0,0 "* ]] || fail "the window is not at the screen's corner: $geometry"
[[ "$geometry" == *"Geometry: 1024x768"* ]] || fail "the window is not the screen's size: $geometry"

close_with_alt_f4 "$win"
wait_game
[ "$GAME_CODE" = "0" ] || fail "exit code $GAME_CODE, expected 0"
rm -rf "$work"
echo "full screen at the corner with the screen's size, Alt+F4 with exit code 0"
