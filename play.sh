#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the game needs, builds the game and its content into the game folder and starts
# the game (the tests' packages and targets are ./test.sh's).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh play
game_dir="$(pwd)/${CINDER_BUILD_DIR:-build}/game"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No desktop: play the scripted demo headless and keep its screenshots.
  repo="$(pwd)"
  build_dir="$repo/${CINDER_BUILD_DIR:-build}"
  shots="$build_dir/demo-screenshots"
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): playing the scripted demo headless."
  cmake --build "$build_dir" --target cinder-replay >/dev/null
  rm -rf "$shots"
  mkdir -p "$shots"
  if ! (cd "$game_dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$build_dir/tools/cinder-replay" "$repo/scripts/demo.replay" --out "$shots" \
        >"$build_dir/demo-replay.txt"); then
    echo "The demo failed; its output is in $build_dir/demo-replay.txt"
    exit 1
  fi
  tail -n 1 "$build_dir/demo-replay.txt"
  echo "Demo screenshots: $shots"
  exit 0
fi
cd "$game_dir"
exec ./cinder-hollow
