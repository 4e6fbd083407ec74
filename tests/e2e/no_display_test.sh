#!/usr/bin/env bash
# The real binary with no display to open its window on, and no video driver asked for by name:
# it says so and ends with a failure at once, instead of running unseen on SDL's offscreen driver.
set -euo pipefail
built="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$built/cinder-hollow" "$work/"
for sub in Models Materials Sounds; do
  if [ -d "$built/$sub" ]; then ln -sfn "$built/$sub" "$work/$sub"; fi
done
code=0
(cd "$work" && env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:4095 timeout 20 ./cinder-hollow) \
  >"$work/stdout.txt" 2>"$work/stderr.txt" || code=$?
if [ "$code" = "0" ] || [ "$code" = "124" ]; then
  echo "no display: exit code $code, expected a failure at once"; cat "$work/stderr.txt"; exit 1
fi
if ! grep -q 'no display to open the window on' "$work/stderr.txt"; then
  echo "no display: no message saying so"; cat "$work/stderr.txt"; exit 1
fi
echo "no display: exit code $code with a message"
