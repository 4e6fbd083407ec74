#!/usr/bin/env bash
# The real binary on an X server, its window's end coming from outside: another client destroys
# the window (the game ends through its shutdown with exit code 0), or the display itself goes
# (a message saying so and a non-zero exit code).
set -euo pipefail
built="$1"
source "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)

# Destroys a window as any other X client may (XDestroyWindow), through libX11 itself.
destroy_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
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

start_x
make_game_folder "$work/destroyed" "$built"
start_game "$work/destroyed"
win=$(find_game_window)
wait_started "$work/destroyed"
destroy_window "$win"
wait_game
if [ "$GAME_CODE" != "0" ]; then
  echo "window destroyed: exit code $GAME_CODE, expected 0"; cat "$work/destroyed/stderr.txt"
  exit 1
fi
if grep -q 'X Error' "$work/destroyed/stderr.txt"; then
  echo "window destroyed: an X error reached standard error"; cat "$work/destroyed/stderr.txt"
  exit 1
fi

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
echo "destroyed window: exit code 0 after the shutdown; lost display: exit code $GAME_CODE with a message"
