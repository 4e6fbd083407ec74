#!/usr/bin/env bash
# The real binary on an X server, its window's end coming from outside: another client destroys
# the window, shown or hidden (the game ends through its shutdown with exit code 0), or the display
# itself goes (a message saying so and a non-zero exit code).
set -euo pipefail
built="$1"
source "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)

# Destroys a window as any other X client may (XDestroyWindow), through libX11 itself.
destroy_window() {
  python3 - "$1" <<'PY'
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
# A busy X server turns a connection away now and then: asked up to five times.
for attempt in range(5):
    d = x.XOpenDisplay(None)
    if d:
        break
    time.sleep(0.1)
else:
    sys.exit("no display")
x.XDestroyWindow(d, int(sys.argv[1]))
x.XSync(d, 0)
x.XCloseDisplay(d)
PY
}

# Waits until start-up has written its last log line.
wait_started() {
  for _ in $(seq 1 300); do
    if grep -q '^fonts$' "$1/log.txt" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "the game did not finish its start-up"; cat "$1/stderr.txt"; return 1
}

# destroyed_ends_cleanly NAME [hidden|stopped]: the game's window destroyed by another client
# ends the game with exit code 0 and no X error: while it draws; after it was unmapped, when the
# game waits for messages instead of drawing; or while the game is stopped, so that the requests
# of the frame it was in (the buffer swap among them) all meet a window already gone.
destroyed_ends_cleanly() {
  local dir="$work/$1"
  make_game_folder "$dir" "$built"
  start_game "$dir"
  local win
  win=$(find_game_window)
  wait_started "$dir"
  if [ "${2:-}" = "hidden" ]; then
    xdotool windowunmap "$win"
    sleep 1
  fi
  if [ "${2:-}" = "stopped" ]; then kill -STOP "$GAME_PID"; fi
  destroy_window "$win"
  if [ "${2:-}" = "stopped" ]; then kill -CONT "$GAME_PID"; fi
  wait_game
  if [ "$GAME_CODE" != "0" ]; then
    echo "$1: exit code $GAME_CODE, expected 0"; cat "$dir/stderr.txt"; exit 1
  fi
  if grep -q 'X Error' "$dir/stderr.txt"; then
    echo "$1: an X error reached standard error"; cat "$dir/stderr.txt"; exit 1
  fi
}

start_x
destroyed_ends_cleanly destroyed
destroyed_ends_cleanly destroyed_hidden hidden
destroyed_ends_cleanly destroyed_stopped stopped

make_game_folder "$work/display" "$built"
start_game "$work/display"
find_game_window >/dev/null
wait_started "$work/display"
kill "$XVFB_PID"
XVFB_PID=""
wait_game
if [ "$GAME_CODE" = "0" ]; then
  echo "display gone: exit code 0, expected a failure"; exit 1
fi
if ! grep -q 'the connection to the X display is lost' "$work/display/stderr.txt"; then
  echo "display gone: no message saying so"; cat "$work/display/stderr.txt"; exit 1
fi
rm -rf "$work"
echo "destroyed window (shown, hidden, game stopped): exit code 0 after the shutdown; lost display: exit code $GAME_CODE with a message"
