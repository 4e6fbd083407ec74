#!/usr/bin/env bash
# Saved games with the real binary on an X server: the first run takes body 02 off the weapon in
# the workshop, saves from the pause menu and quits; the second run starts the same folder again,
# loads, and its workshop shows the weapon of the first run (the same pixels, far from those of
# the starting weapon). Screens are grabbed from the X server.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
begin_game_test "$@"

# The 800 x 600 window shows the 1024 x 768 back buffer scaled down; positions are the back
# buffer's turned into window pixels. Pause menu: "Save Game" and "Load Game" are 300 x 40 from
# W/2 - 150 with their bottom edges at H/2 - 30 and H/2 + 20; "Resume" and "Quit Game" as in the
# desktop session test. In the workshop with the root selected and the camera settled, body 02
# shows at (546, 266); with it selected the remove button sits at (532, 403).
save_y=$(wy $((BH / 2 - 30 - 20))) load_y=$(wy $((BH / 2 + 20 - 20))) menu_x=$(wx $((BW / 2)))
resume_x=$(wx $((BW / 2 - 150 + 72))) quit_x=$(wx $((BW / 2 + 5 + 72)))
buttons_y=$(wy $((BH / 2 + 120 - 20)))

sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" $((W - 2)) 1 77 121 255; }
darkened() { pixel_near "$SHOT" 1 1 46 73 153 && pixel_near "$SHOT" $((W - 2)) 1 46 73 153; }
# The workshop's gradient: dark blue at the top left corner.
workshop() { pixel_near "$SHOT" 1 1 0 0 153 12; }

console_line() {
  xdotool key backslash
  sleep 0.3
  xdotool type --delay 60 "$1"
  xdotool key Return
}

# The weapon's part of the workshop screen (the debug overlay at the top right is left out), with
# the pointer in a corner so that no part is lit by it.
grab_weapon() {
  xdotool mousemove --window "$win" 3 $((H - 3))
  sleep 2
  grab_window "$win" "$1"
  convert "$1" -crop 500x600+0+0 +repage "$1"
}

# Pixels that differ between two grabs.
differing() {
  { compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 >/dev/null || true; } | cut -d' ' -f1
}

play_first_run() {
  start_game "$work/game"
  win=$(find_game_window)
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  wait_screen "$win" "$out/1-first-frame.png" "the sky" sky || fail "no first frame"
  xdotool mousemove --window "$win" $((W / 2)) $((H / 2))
  console_line "phase 0"
  wait_screen "$win" "$out/2-workshop.png" "the workshop" workshop || fail "no workshop"
  grab_weapon "$out/3-starting-weapon.png"
  click_at "$win" "$(wx 546)" "$(wy 266)"
  sleep 1
  click_at "$win" "$(wx 532)" "$(wy 403)"
  grab_weapon "$out/4-rebuilt-weapon.png"
  local changed
  changed=$(differing "$out/3-starting-weapon.png" "$out/4-rebuilt-weapon.png")
  [ "$changed" -gt 3000 ] || fail "the remove button did not take body 02 off ($changed pixels)"

  console_line "phase 1"
  wait_screen "$win" "$out/5-firing.png" "the sky again" sky || fail "no firing phase"
  xdotool key Escape
  wait_screen "$win" "$out/6-pause.png" "the pause menu" darkened || fail "no pause menu"
  click_at "$win" "$menu_x" "$save_y"
  for _ in $(seq 1 50); do [ -s "$work/game/Saves/save.json" ] && break; sleep 0.1; done
  [ -s "$work/game/Saves/save.json" ] || fail "Save Game wrote no Saves/save.json"
  grab_window "$win" "$out/7-saved.png"
  click_at "$win" "$quit_x" "$buttons_y"
  wait_game
  [ "$GAME_CODE" = 0 ] || fail "the first run ended with $GAME_CODE"
}

play_second_run() {
  start_game "$work/game"
  win=$(find_game_window)
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  wait_screen "$win" "$out/8-second-start.png" "the sky" sky || fail "no first frame"
  xdotool mousemove --window "$win" $((W / 2)) $((H / 2))
  xdotool key Escape
  wait_screen "$win" "$out/9-pause.png" "the pause menu" darkened || fail "no pause menu"
  click_at "$win" "$menu_x" "$load_y"
  sleep 0.5
  grab_window "$win" "$out/10-loaded.png"
  click_at "$win" "$resume_x" "$buttons_y"
  wait_screen "$win" "$out/11-resumed.png" "the sky after Resume" sky || fail "Resume after Load"
  console_line "phase 0"
  wait_screen "$win" "$out/12-workshop.png" "the workshop" workshop || fail "no workshop"
  grab_weapon "$out/13-loaded-weapon.png"
  local same other
  same=$(differing "$out/4-rebuilt-weapon.png" "$out/13-loaded-weapon.png")
  other=$(differing "$out/3-starting-weapon.png" "$out/13-loaded-weapon.png")
  echo "loaded weapon: $same pixels differ from the saved one, $other from the starting one"
  [ "$same" -lt 300 ] || fail "the loaded weapon is not the saved one ($same pixels differ)"
  [ "$other" -gt 3000 ] || fail "the loaded weapon looks like the starting one"
  console_line "phase 1"
  wait_screen "$win" "$out/14-firing.png" "the sky again" sky || fail "no firing phase"
  xdotool key Escape
  wait_screen "$win" "$out/15-pause.png" "the pause menu" darkened || fail "no pause menu"
  click_at "$win" "$quit_x" "$buttons_y"
  wait_game
  [ "$GAME_CODE" = 0 ] || fail "the second run ended with $GAME_CODE"
}

play_first_run
play_second_run
if grep -q "not loaded\|not saved" "$work/game/stderr.txt"; then fail "a save or load failed"; fi
echo "saved, quit, started again, loaded: the first run's weapon is back"
rm -rf "$work"
