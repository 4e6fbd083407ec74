#!/usr/bin/env bash
# Shared helpers for tests that run the real game binary on an X server of their own (Xvfb).
# Usage: source this file, then `start_x`, `make_game_folder DIR`, `start_game DIR`,
# `find_game_window`, ... ; `cleanup` runs on exit.
set -euo pipefail

XVFB_PID=""
GAME_PID=""

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill "$GAME_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

start_x() {
  local size="${1:-1280x1024x24}"
  local fdfile
  fdfile=$(mktemp)
  # Xvfb picks a free display itself and writes its number, so parallel runs never collide.
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    if [ -s "$fdfile" ]; then
      export DISPLAY=":$(head -n 1 "$fdfile" | tr -d '[:space:]')"
      rm -f "$fdfile"
      return 0
    fi
    sleep 0.05
  done
  echo "could not start Xvfb" >&2
  return 1
}

# A game folder with the binary, the generated content and a windowed settings.ini with logging.
make_game_folder() {
  local dir="$1" built="$2"
  mkdir -p "$dir"
  cp "$built/cinder-hollow" "$dir/"
  for sub in Models Materials Sounds; do
    if [ -d "$built/$sub" ]; then ln -sfn "$built/$sub" "$dir/$sub"; fi
  done
  cat > "$dir/settings.ini" <<'INI'
[settings]
resolution_detect=0
resolution_width=800
resolution_height=600
fullscreen=0
debug=1
log=1
[global]
version=v0.9 P.ALPHA
INI
}

start_game() {
  local dir="$1"
  (cd "$dir" && exec ./cinder-hollow) >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
  GAME_PID=$!
}

# Prints the window id of the game's window, waiting for it to appear.
find_game_window() {
  for _ in $(seq 1 100); do
    local id
    id=$(xdotool search --name "^Cinder Hollow$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "the game's window did not appear" >&2
  return 1
}

# Waits for the game to exit and sets GAME_CODE to its exit code. Call it directly, not in a
# command substitution: only this shell can wait for its own child.
GAME_CODE=""
wait_game() {
  for _ in $(seq 1 300); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$GAME_PID" 2>/dev/null; then echo "the game did not exit" >&2; return 1; fi
  GAME_CODE=0
  wait "$GAME_PID" || GAME_CODE=$?
  GAME_PID=""
}
