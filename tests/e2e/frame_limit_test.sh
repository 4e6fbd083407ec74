#!/usr/bin/env bash
# The frame limit on the real binary: frames presented over 3 s (counted by a preloaded wrapper
# of SDL's swap) are at most the limit plus 10 % with frame_limit 60 and with the display's
# refresh (Xvfb's swap interval does not wait, so the timer paces it), and at most 30 plus 10 %
# once the game is paused. Only the upper bound is strict: a loaded machine may draw fewer; the
# lower bound (a third of the limit) only shows that the game drew at all.
set -euo pipefail
counter="$2"
source "$(dirname "$0")/xvfb_session.sh"
begin_game_test "$1" "${3:-}"

# rate FILE: frames a second over the next 3 s.
rate() {
  local f0 t0 f1 t1
  read -r f0 t0 <"$1"
  sleep 3
  read -r f1 t1 <"$1"
  echo $(((f1 - f0) * 1000000 / (t1 - t0)))
}

check() {  # check LIMIT WHAT MEASURED
  local top=$(($1 * 11 / 10))
  [ "$3" -le "$top" ] || fail "$2: $3 frames a second, above $top"
  [ "$3" -ge $(($1 / 3)) ] || fail "$2: $3 frames a second, the game hardly drew"
  echo "$2: $3 frames a second (limit $1)"
}

# A sanitizer build's runtime must come first of the preloaded libraries.
asan_runtime=$(ldd "$work/game/cinder-hollow" 2>/dev/null | awk '/libasan/ {print $3; exit}')
preload="${asan_runtime:+$asan_runtime }$counter"

for limit in 60 -1; do
  sed -i '/^frame_limit=/d' "$work/game/settings.ini"
  sed -i "s/^\[settings\]/[settings]\nframe_limit=$limit/" "$work/game/settings.ini"
  export CINDER_SWAP_COUNT="$work/swaps.txt"
  rm -f "$CINDER_SWAP_COUNT"
  LD_PRELOAD="$preload" start_game "$work/game"
  win=$(find_game_window)
  for _ in $(seq 1 100); do [ -s "$CINDER_SWAP_COUNT" ] && break; sleep 0.1; done
  [ -s "$CINDER_SWAP_COUNT" ] || fail "no frame was presented"
  sleep 1
  check 60 "frame_limit=$limit, firing" "$(rate "$CINDER_SWAP_COUNT")"
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key Escape
  sleep 1
  check 30 "frame_limit=$limit, paused" "$(rate "$CINDER_SWAP_COUNT")"
  close_with_alt_f4 "$win"
  wait_game
  [ "$GAME_CODE" = "0" ] || fail "exit code $GAME_CODE, expected 0"
done
rm -rf "$work"
