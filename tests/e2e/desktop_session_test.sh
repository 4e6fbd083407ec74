#!/usr/bin/env bash
# The real binary on an X server, played through the keyboard and the mouse with xdotool: the
# first frame shows the sky at the top corners, Escape darkens the screen with the pause menu, a
# click on "Resume" closes it, the backslash key opens the console and typed text appears on its
# line, E opens the inventory menu, Escape and a click on "Quit Game" end the game with exit code
# 0, and log.txt holds the eleven start-up lines. Screens are grabbed from the X server.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
begin_game_test "$@"
start_game "$work/game"
win=$(find_game_window)
xdotool windowfocus --sync "$win" 2>/dev/null || true

# The window is 800 x 600 (make_game_folder's settings): the game draws a 1024 x 768 back buffer,
# the smallest it lays its screens out for, shown scaled down, and maps the cursor back. Positions
# below are the back buffer's, turned into window pixels. The pause menu's buttons are 145 x 40
# with their bottom edge at H/2 + 120: "Resume" from W/2 - 150, "Quit Game" from W/2 + 5.
resume_x=$(wx $((BW / 2 - 150 + 72))) quit_x=$(wx $((BW / 2 + 5 + 72)))
buttons_y=$(wy $((BH / 2 + 120 - 20)))

sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" $((W - 2)) 1 77 121 255; }
# The pause menu lays black at 0x66/0xFF over everything: 77 121 255 become 46 73 153.
darkened() { pixel_near "$SHOT" 1 1 46 73 153 && pixel_near "$SHOT" $((W - 2)) 1 46 73 153; }
# The console bar runs along the top from x = 10, y = 9 to 29 (a translucent black panel).
console_bar() { ! pixel_near "$SHOT" "$(wx 128)" "$(wy 20)" 77 121 255 30 && sky; }
# The typed "give" follows the prompt and the backslash in 8-pixel cells from x = 28, in the
# console's yellow (0xFFFFC800) on the dark blue bar; "ive" fills x = 36 to 60.
typed_text() { [ "$(count_warm "$SHOT" "$(wx 36)" "$(wy 10)" "$(wx 24)" "$(wy 18)")" -ge 12 ]; }
no_console() { pixel_near "$SHOT" "$(wx 128)" "$(wy 20)" 77 121 255; }
# The inventory menu's plate covers the top centre of the screen.
menu_plate() { ! pixel_near "$SHOT" $((W / 2)) 4 77 121 255 20 && sky; }
no_menu() { pixel_near "$SHOT" $((W / 2)) 4 77 121 255; }

wait_screen "$win" "$out/1-first-frame.png" "the sky at both top corners" sky || fail "no first frame"
# The keyboard goes to the window under the pointer or with the focus: both are the game's.
xdotool mousemove --window "$win" $((W / 2)) $((H / 2))
xdotool windowfocus --sync "$win" 2>/dev/null || true

xdotool key Escape
wait_screen "$win" "$out/2-pause.png" "the pause menu's darkening" darkened || fail "no pause menu"

click_at "$win" "$resume_x" "$buttons_y"
wait_screen "$win" "$out/3-resumed.png" "the sky again after Resume" sky || fail "Resume did not close"

xdotool key backslash
wait_screen "$win" "$out/4-console.png" "the console bar" console_bar || fail "no console"
if SHOT="$out/4-console.png" typed_text; then fail "text on the console line before any was typed"; fi
xdotool type --delay 60 "give"
wait_screen "$win" "$out/5-typed.png" "the typed text on the console line" typed_text ||
  fail "typed text did not appear"

# Escape closes the console without running the line.
xdotool key Escape
wait_screen "$win" "$out/6-console-closed.png" "the console closed" no_console ||
  fail "the console did not close"

hold_key e
wait_screen "$win" "$out/7-inventory.png" "the inventory menu" menu_plate || fail "no inventory menu"

# Escape closes the menu from its held-item page, a second one opens the pause menu.
xdotool key Escape
wait_screen "$win" "$out/8-menu-closed.png" "the menu closed" no_menu || fail "the menu did not close"
xdotool key Escape
wait_screen "$win" "$out/9-pause.png" "the pause menu's darkening" darkened || fail "no pause menu"
click_at "$win" "$quit_x" "$buttons_y"
wait_game
if [ "$GAME_CODE" != "0" ]; then fail "exit code $GAME_CODE after Quit Game, expected 0"; fi

expected=$'windows\n->create the Direct3D interface\n->create a device class\n->turn on the 3D lighting\n->create an audio voice\n->create graphics\n->create lights\nD3D\nDInput\nsounds\nfonts'
actual=$(cat "$work/game/log.txt")
if [ "$actual" != "$expected" ]; then
  echo "log.txt differs:"
  echo "$actual"
  exit 1
fi
rm -rf "$work"
echo "sky, pause, Resume, console text, inventory, Quit Game with exit code 0, log.txt complete"
