#!/usr/bin/env bash
# The real binary with broken content: the weapon-parts mesh replaced by garbage, the coin
# texture cut short and a sound that is no WAV file. The game still opens its window and draws
# its frames, names each broken file on standard error, and quits cleanly from its pause menu.
set -euo pipefail
source "$(dirname "$0")/xvfb_session.sh"
begin_game_test "$@"
# Copies of the content, so that single files can be broken.
for sub in Models Materials Sounds; do
  rm -f "$work/game/$sub"
  cp -r "$built/$sub" "$work/game/$sub"
done
printf 'xof 0303txt 0032\nMesh { 3; garbage\x01\x02 }}}' > "$work/game/Models/weap_parts.x"
head -c 300 "$built/Materials/Textures/coin.png" > "$work/game/Materials/Textures/coin.png"
head -c 2000 /dev/urandom > "$work/game/Sounds/chest_open.wav"
start_game "$work/game"
win=$(find_game_window)
xdotool windowfocus --sync "$win" 2>/dev/null || true

sky() { pixel_near "$SHOT" 1 1 77 121 255 && pixel_near "$SHOT" $((W - 2)) 1 77 121 255; }
darkened() { pixel_near "$SHOT" 1 1 46 73 153 && pixel_near "$SHOT" $((W - 2)) 1 46 73 153; }

wait_screen "$win" "$out/1-first-frame.png" "the sky at both top corners" sky || fail "no frame"
xdotool mousemove --window "$win" $((W / 2)) $((H / 2))
xdotool windowfocus --sync "$win" 2>/dev/null || true
# The floor and the character still load: the lower half of the screen is not sky.
if pixel_near "$out/1-first-frame.png" $((W / 2)) $((H - 20)) 77 121 255 30; then
  fail "no floor drawn"
fi
xdotool key Escape
wait_screen "$win" "$out/2-pause.png" "the pause menu's darkening" darkened || fail "no pause menu"
# "Quit Game" (145 x 40, bottom edge at H/2 + 120, from W/2 + 5) of the 1024 x 768 back buffer
# that the 800 x 600 window shows scaled down.
click_at "$win" $(((1024 / 2 + 5 + 72) * W / 1024)) $(((768 / 2 + 100) * H / 768))
wait_game
[ "$GAME_CODE" = "0" ] || fail "exit code $GAME_CODE after Quit Game, expected 0"

for name in 'weap_parts.x' 'coin.png' 'chest_open.wav'; do
  grep -q "$name" "$work/game/stderr.txt" || fail "standard error does not name $name"
done
# Nothing else is reported broken.
for name in floor.x chara_PH2.x cross.x wrench_pick.x gr01.png chest_close.wav; do
  if grep -q "$name" "$work/game/stderr.txt"; then fail "standard error names $name"; fi
done
rm -rf "$work"
echo "broken mesh, texture and sound named on standard error; frames drawn; exit code 0"
