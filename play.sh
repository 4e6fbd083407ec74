#!/usr/bin/env bash
# Sets up, builds, lays out the game folder and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
game_dir="$(pwd)/${CINDER_BUILD_DIR:-build}/game"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): the game needs a desktop to run."
  exit 0
fi
cd "$game_dir"
exec ./cinder-hollow
