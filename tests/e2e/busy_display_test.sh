#!/usr/bin/env bash
# The real binary on a display that turns its first connections away, as an X server busy with
# other clients' connections does for a moment: the game asks again and opens its window, instead
# of saying that no display answers, and a write on a connection closed under it does not end it.
set -euo pipefail
built="$1"
source "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)
start_x
real_display="$DISPLAY"

# A display of its own in front of the X server: it closes its first TURN_AWAY connections at
# once and relays every later one to the server. It prints its display number, then, when
# stopped, how many connections it turned away.
turned="$work/turned_away"
python3 - "${real_display#:}" 3 "$turned" >"$work/proxy.txt" 2>&1 <<'PY' &
import os, signal, socket, sys, threading, time
real, turn_away, report = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
listener = None
for n in range(200, 400):
    path = "/tmp/.X11-unix/X%d" % n
    if os.path.exists(path) or os.path.exists("/tmp/.X%d-lock" % n):
        continue
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect("\0" + path)  # an X server listening under the abstract name
        probe.close()
        continue
    except OSError:
        probe.close()
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind(path)
    except OSError:
        listener.close()
        continue
    break
if listener is None:
    sys.exit("no free display number")
listener.listen(64)
print(n, flush=True)
count = 0
def stop(*_):
    with open(report, "w") as f:
        f.write("%d\n" % count)
    os.unlink(path)
    os._exit(0)
signal.signal(signal.SIGTERM, stop)
def pump(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
while True:
    client, _ = listener.accept()
    if count < turn_away:
        count += 1
        client.close()
        continue
    # The X server itself may turn the relay's connection away for a moment.
    for attempt in range(50):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.connect("/tmp/.X11-unix/X%d" % real)
            break
        except OSError:
            server.close()
            time.sleep(0.02)
    else:
        client.close()
        continue
    for a, b in ((client, server), (server, client)):
        threading.Thread(target=pump, args=(a, b), daemon=True).start()
PY
proxy_pid=$!
trap 'kill "$proxy_pid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 1 100); do [ -s "$work/proxy.txt" ] && break; sleep 0.05; done
busy_display=":$(head -n 1 "$work/proxy.txt")"
case "$busy_display" in :[0-9]*) ;; *) echo "the busy display did not start"; cat "$work/proxy.txt"; exit 1 ;; esac

make_game_folder "$work/game" "$built"
# The game on the busy display; the window is looked for on the X server itself.
DISPLAY="$busy_display" start_game "$work/game"
if ! find_game_window >/dev/null; then
  echo "busy display: no window"; cat "$work/game/stderr.txt"; exit 1
fi
# An X server may also take a connection and close it before the client has written to it (the
# reset connections above); that write must not end the game without a word, as SIGPIPE's
# default would.
ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$GAME_PID/status")
if [ $(((16#$ignored >> 12) & 1)) != 1 ]; then
  echo "busy display: the game would end at a write on a closed connection (SIGPIPE not ignored)"
  exit 1
fi
kill "$GAME_PID" 2>/dev/null || true
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
kill -TERM "$proxy_pid"
wait "$proxy_pid" 2>/dev/null || true
if [ "$(cat "$turned" 2>/dev/null)" != "3" ]; then
  echo "busy display: the display turned away $(cat "$turned" 2>/dev/null || echo no) connections, expected 3"
  exit 1
fi
if grep -q 'no display to open the window on' "$work/game/stderr.txt"; then
  echo "busy display: the game said no display answers"; cat "$work/game/stderr.txt"; exit 1
fi
rm -rf "$work"
echo "busy display: the window opened after 3 connections were turned away"
