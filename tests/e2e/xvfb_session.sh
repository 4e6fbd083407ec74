#!/usr/bin/env bash
# Shared helpers for tests that run the real game binary on an X server of their own (Xvfb).
# Usage: source this file, then `start_x`, `make_game_folder DIR`, `start_game DIR`,
# `find_game_window`, ... ; `cleanup` runs on exit.
set -euo pipefail

XVFB_PID=""
GAME_PID=""
GAME_DIR=""

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill "$GAME_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

# xdotool and ImageMagick's import as the tests call them: an X server busy with a moment's
# connections turns one away now and then, and a call that could not open the display is made
# again, up to five times in all; any other outcome is the call's own.
retry_display() {
  local err attempt status
  err=$(mktemp)
  for attempt in 1 2 3 4 5; do
    status=0
    command "$@" 2>"$err" || status=$?
    if [ "$status" -ne 0 ] && [ "$attempt" -lt 5 ] &&
      grep -q "Can't open display\|unable to open X server" "$err"; then
      sleep 0.1
      continue
    fi
    break
  done
  cat "$err" >&2
  rm -f "$err"
  return "$status"
}
xdotool() { retry_display xdotool "$@"; }
import() { retry_display import "$@"; }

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

# The start the game tests share: built, the folder with the binary and its content ($1); out,
# the folder the screens go to ($2, or a new temporary one); work, a new temporary folder; an X
# server of its own (XVFB_SIZE, by default start_x's) and a game folder in $work/game.
begin_game_test() {
  built="$(cd "$1" && pwd)"
  out="${2:-$(mktemp -d)}"
  mkdir -p "$out"
  work=$(mktemp -d)
  start_x ${XVFB_SIZE:+"$XVFB_SIZE"}
  make_game_folder "$work/game" "$built"
}

# fail MESSAGE: says what went wrong with the game's standard error, and the test fails.
fail() {
  echo "$1"
  cat "$work/game/stderr.txt" 2>/dev/null || true
  exit 1
}

# The game folder's window is W x H; the game lays out a BW x BH back buffer and stretches it
# over the window, so a back-buffer point is at (wx X, wy Y) in the window.
W=800 H=600 BW=1024 BH=768
wx() { echo $(($1 * W / BW)); }
wy() { echo $(($1 * H / BH)); }

start_game() {
  local dir="$1"
  GAME_DIR="$dir"
  (cd "$dir" && exec ./cinder-hollow) >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
  GAME_PID=$!
}

# Prints the window id of the game's window, waiting for it to appear (up to 30 s: a loaded
# machine starts the game slowly). A game that ends before its window shows fails at once, with
# what it said.
find_game_window() {
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    local id
    id=$(xdotool search --name "^Cinder Hollow$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    if [ -n "$GAME_PID" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
      echo "the game ended before its window appeared" >&2
      break
    fi
    sleep 0.1
  done
  echo "the game's window did not appear" >&2
  if [ -n "${GAME_DIR:-}" ] && [ -f "$GAME_DIR/stderr.txt" ]; then cat "$GAME_DIR/stderr.txt" >&2; fi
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

# --- Screens grabbed from the X server (ImageMagick's import) and checked by their pixels. ---

# grab_window WINDOW FILE: the window's pixels as they are on the screen now.
grab_window() {
  import -window "$1" "$2" 2>/dev/null
}

# pixel FILE X Y: prints the pixel's colour as "R G B" (0..255).
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'#' 'NR == 2 { h = substr($2, 1, 6); printf "%d %d %d\n", "0x" substr(h, 1, 2), "0x" substr(h, 3, 2), "0x" substr(h, 5, 2) }'
}

# pixel_near FILE X Y R G B [TOLERANCE]: true when every channel is within the tolerance (2).
pixel_near() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ -n "$got" ] || return 1
  set -- $got "$4" "$5" "$6" "${7:-2}"
  local d
  for d in $(($1 - $4)) $(($2 - $5)) $(($3 - $6)); do
    [ "${d#-}" -le "$7" ] || return 1
  done
}

# count_near FILE X Y W H R G B [TOLERANCE]: prints how many pixels of the rectangle are within
# the tolerance (8) of the colour in every channel.
count_near() {
  convert "$1" -crop "${4}x${5}+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'#' -v r="$6" -v g="$7" -v b="$8" -v t="${9:-8}" '
      NR > 1 {
        h = substr($2, 1, 6)
        dr = ("0x" substr(h, 1, 2)) - r; dg = ("0x" substr(h, 3, 2)) - g; db = ("0x" substr(h, 5, 2)) - b
        if (dr <= t && -dr <= t && dg <= t && -dg <= t && db <= t && -db <= t) n++
      }
      END { print n + 0 }'
}

# count_warm FILE X Y W H: prints how many pixels of the rectangle have more red than blue by
# over 40 (yellow and orange text on a blue or dark ground).
count_warm() {
  convert "$1" -crop "${4}x${5}+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'#' 'NR > 1 { h = substr($2, 1, 6); if (("0x" substr(h, 1, 2)) - ("0x" substr(h, 5, 2)) > 40) n++ }
               END { print n + 0 }'
}

# wait_screen WINDOW FILE WHAT CONDITION...: grabs the window into FILE until the condition (a
# command run with FILE as $SHOT) holds, for up to 30 s; fails naming WHAT otherwise.
wait_screen() {
  local win="$1" file="$2" what="$3"
  shift 3
  for _ in $(seq 1 60); do
    if grab_window "$win" "$file" && SHOT="$file" "$@"; then return 0; fi
    kill -0 "$GAME_PID" 2>/dev/null || { echo "the game ended while waiting for: $what" >&2; return 1; }
    sleep 0.5
  done
  echo "the screen never showed: $what (last grab: $file)" >&2
  return 1
}

# click_at WINDOW X Y: the left button held at a point of the window long enough for the game's
# frame to see it (it reads the button's state once a frame), then let go.
click_at() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.4
  xdotool mouseup 1
}

# close_with_alt_f4 WINDOW: Alt+F4 to the focused window, again until the game has gone (a
# loaded machine may take a while to give it the focus and to reach the message loop).
close_with_alt_f4() {
  for _ in $(seq 1 40); do
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key alt+F4 2>/dev/null || true
    sleep 0.5
    kill -0 "$GAME_PID" 2>/dev/null || break
  done
}

# hold_key KEY: a key held across a few frames (for keys the game polls), then let go.
hold_key() {
  xdotool keydown "$1"
  sleep 0.4
  xdotool keyup "$1"
}

# pause_and_save WIN SHOT SAVES WHO: Escape opens the pause menu (grabbed into SHOT; the caller's
# darkened check tells it) and "Save Game" writes SAVES/save.json; WHO names the player in a fault.
pause_and_save() {
  local win="$1" shot="$2" saves="$3" who="$4"
  xdotool mousemove --window "$win" 512 384
  xdotool key Escape
  wait_screen "$win" "$shot" "the pause menu" darkened || fail "$who: no pause menu"
  click_at "$win" 512 334
  for _ in $(seq 1 50); do [ -s "$saves/save.json" ] && break; sleep 0.1; done
  [ -s "$saves/save.json" ] || fail "$who: Save Game wrote nothing to $saves"
}
