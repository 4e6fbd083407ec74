#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Processor use and presented frames of the real binary under Xvfb, side by side: for each frame
# limit (0, 60, -1) and each state (the firing phase; the pause menu; the inventory menu), one
# run of the game measured over SECONDS seconds after it settled, in ROUNDS rounds whose order
# alternates. Prints one line per measurement and, per limit and state, the median and the spread
# (lowest and highest) of the processor share (100 = one processor) and of the frames a second.
# Usage: scripts/measure_frame_limit.sh BUILD_DIR [ROUNDS] [SECONDS]
set -euo pipefail
build="$(cd "$1" && pwd)"
rounds="${2:-3}"
seconds="${3:-5}"
counter="$build/tests/libcinder_swap_counter.so"
[ -f "$counter" ] || { echo "build $counter first" >&2; exit 1; }
source "$(dirname "$0")/../tests/e2e/xvfb_session.sh"
begin_game_test "$build/game"
hz=$(getconf CLK_TCK)
results="$work/results.txt"
: >"$results"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {  # measure LIMIT STATE
  sed -i '/^frame_limit=/d' "$work/game/settings.ini"
  sed -i "s/^\[settings\]/[settings]\nframe_limit=$1/" "$work/game/settings.ini"
  export CINDER_SWAP_COUNT="$work/swaps.txt"
  rm -f "$CINDER_SWAP_COUNT"
  LD_PRELOAD="$counter" start_game "$work/game"
  local win
  win=$(find_game_window)
  for _ in $(seq 1 100); do [ -s "$CINDER_SWAP_COUNT" ] && break; sleep 0.1; done
  sleep 2
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  case "$2" in
    paused) xdotool key Escape ;;
    inventory) hold_key e ;;
  esac
  sleep 2
  local c0 c1 f0 t0 f1 t1
  c0=$(cpu_ticks "$GAME_PID")
  read -r f0 t0 <"$CINDER_SWAP_COUNT"
  sleep "$seconds"
  c1=$(cpu_ticks "$GAME_PID")
  read -r f1 t1 <"$CINDER_SWAP_COUNT"
  local cpu fps
  cpu=$(awk -v a="$c0" -v b="$c1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f", (b - a) * 100 / hz / s }')
  fps=$(awk -v a="$f0" -v b="$f1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.1f", (b - a) * 1e6 / (e - s) }')
  echo "limit $1 $2 cpu $cpu fps $fps" | tee -a "$results"
  kill "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=""
}

for round in $(seq 1 "$rounds"); do
  limits="0 60 -1"
  [ $((round % 2)) = 0 ] && limits="-1 60 0"
  for state in firing paused inventory; do
    for limit in $limits; do measure "$limit" "$state"; done
  done
done

echo
echo "limit state: processor % median (lowest-highest); frames a second median (lowest-highest)"
# values LIMIT STATE FIELD: the measurements' values in ascending order.
values() { awk -v l="$1" -v s="$2" -v f="$3" '$2 == l && $3 == s { print $f }' "$results" | sort -n; }
summary() {  # summary LIMIT STATE FIELD: median (lowest-highest)
  local v n
  mapfile -t v < <(values "$@")
  n=${#v[@]}
  echo "${v[$((n / 2))]} (${v[0]}-${v[$((n - 1))]})"
}
for state in firing paused inventory; do
  for limit in 0 60 -1; do
    printf "%3s %-9s %-22s %s\n" "$limit" "$state" "$(summary "$limit" "$state" 5)" "$(summary "$limit" "$state" 7)"
  done
done
rm -rf "$work"
