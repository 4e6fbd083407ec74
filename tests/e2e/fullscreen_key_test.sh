#!/usr/bin/env bash
# F11 and Alt+Enter on the real binary: the 800 x 600 window at (50, 20) goes full screen over
# the whole 1024 x 768 screen, the picture stretched over it, and comes back to its size and
# place, and the game goes on. F12 then writes the frame into Screenshots.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
XVFB_SIZE=1024x768x24 begin_game_test "$@"
start_game "$work/game"
win=$(find_game_window)

# wait_geometry POSITION SIZE WHAT
wait_geometry() {
  local geometry=""
  for _ in $(seq 1 40); do
    geometry=$(xdotool getwindowgeometry "$win")
    [[ "$geometry" == *"Position: $1 "* && "$geometry" == *"Geometry: $2"* ]] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended"
    sleep 0.25
  done
  fail "$3: $geometry"
}

# The back buffer is stretched over the whole screen: no black of an uncovered screen in the
# bottom right corner.
covered() { [ "$(count_near "$SHOT" 1000 744 20 20 0 0 0)" = 0 ]; }

wait_geometry 50,20 800x600 "the window at the start"
sleep 1
for keys in F11 alt+Return; do
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key "$keys"
  wait_geometry 0,0 1024x768 "$keys did not make the window full screen"
  wait_screen "$win" "$out/$keys-full.png" "the picture over the whole screen after $keys" covered
  xdotool key "$keys"
  wait_geometry 50,20 800x600 "$keys did not bring the window back"
done
# F12: the presented frame (the 1024 x 768 back buffer) in Screenshots, named by date and time.
xdotool key F12
shot="" size=""
for _ in $(seq 1 40); do
  shot=$(ls "$work/game/Screenshots/"cinder-hollow-*.png 2>/dev/null | head -n 1 || true)
  # Read once the game has written all of it.
  [ -n "$shot" ] && size=$(identify -format %wx%h "$shot" 2>/dev/null || true)
  [ -n "$size" ] && break
  sleep 0.25
done
[ -n "$shot" ] || fail "F12 wrote no screenshot"
[ "$size" = 1024x768 ] || fail "the screenshot is not the 1024 x 768 frame: $shot ($size)"
cp "$shot" "$out/screenshot.png"
close_with_alt_f4 "$win"
wait_game
[ "$GAME_CODE" = "0" ] || fail "exit code $GAME_CODE, expected 0"
rm -rf "$work"
echo "F11 and Alt+Enter: full screen and back"
