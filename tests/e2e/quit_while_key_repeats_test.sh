#!/usr/bin/env bash
# The real binary on an X server: "Quit Game" clicked while a held key repeats fast ends the game
# with exit code 0 at the first click (the quit must not be lost behind the key's messages).
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
begin_game_test "$@"
start_game "$work/game"
win=$(find_game_window)

# The window is 800 x 600 showing a 1024 x 768 back buffer scaled down: "Quit Game" is 145 x 40
# from x = W/2 + 5 of the back buffer with its bottom edge at H/2 + 120, in window pixels here.
quit_x=$(((BW / 2 + 5 + 72) * W / BW)) buttons_y=$(((BH / 2 + 120 - 20) * H / BH))
sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" $((W - 2)) 1 77 121 255; }
darkened() { pixel_near "$SHOT" 1 1 46 73 153 && pixel_near "$SHOT" $((W - 2)) 1 46 73 153; }

wait_screen "$win" "$out/1-first-frame.png" "the sky at both top corners" sky || fail "no first frame"
xdotool mousemove --window "$win" $((W / 2)) $((H / 2))
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key Escape
wait_screen "$win" "$out/2-pause.png" "the pause menu's darkening" darkened || fail "no pause menu"

# W repeats 100 times a second after 100 ms while the click is made; the paused game does
# nothing with it. The key is let go however the test ends.
xset r rate 100 100
trap 'xdotool keyup w 2>/dev/null || true; cleanup' EXIT
xdotool keydown w
sleep 0.5
click_at "$win" "$quit_x" "$buttons_y"
# One click, then a few seconds for the game to end.
for _ in $(seq 1 50); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$GAME_PID" 2>/dev/null; then
  grab_window "$win" "$out/3-still-running.png" || true
  fail "the game is still running after Quit Game was clicked while W repeated"
fi
xdotool keyup w
wait_game
if [ "$GAME_CODE" != "0" ]; then fail "exit code $GAME_CODE after Quit Game, expected 0"; fi
rm -rf "$work"
echo "Quit Game while a key repeats: exit code 0 at the first click"
