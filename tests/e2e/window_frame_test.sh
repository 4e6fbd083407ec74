#!/usr/bin/env bash
# window_frame=1 on the real binary: the 800 x 600 window showing a 1024 x 768 back buffer is
# made 1000 x 600 from outside; the picture keeps its shape in the middle (800 x 600 from x = 100)
# with black bars at the sides, and a click on the pause menu's Resume through the bars' offset
# reaches the button.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
begin_game_test "$@"
sed -i 's/^\[settings\]/[settings]\nwindow_frame=1/' "$work/game/settings.ini"
start_game "$work/game"
win=$(find_game_window)
sleep 1
xdotool windowsize "$win" 1000 600
bars() {
  [ "$(count_near "$SHOT" 0 100 90 400 0 0 0)" = 36000 ] &&
    [ "$(count_near "$SHOT" 910 100 90 400 0 0 0)" = 36000 ] &&
    pixel_near "$SHOT" 110 5 77 121 255 8
}
wait_screen "$win" "$out/1-letterboxed.png" "the picture letterboxed in the wider window" bars
# The pause menu, then Resume (back-buffer 362..507 x 464..504) clicked through the letterbox.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Escape
paused() { pixel_near "$SHOT" 110 5 46 73 153 8; }
wait_screen "$win" "$out/2-paused.png" "the pause menu over the darkened game" paused
click_at "$win" $((100 + 430 * 800 / 1024)) $((484 * 600 / 768))
sleep 1
grab_window "$win" "$out/3-resumed.png"
pixel_near "$out/3-resumed.png" 110 5 77 121 255 8 ||
  fail "the pause menu did not close on Resume clicked through the letterbox"
close_with_alt_f4 "$win"
wait_game
[ "$GAME_CODE" = "0" ] || fail "exit code $GAME_CODE, expected 0"
rm -rf "$work"
echo "letterboxed picture, a click through the letterbox"
