#!/usr/bin/env bash
# The layering is enforced by the build: a call that runs from a layer to one above it fails to
# link (cinder_layer's link check, on a two-layer fixture), and an include that does fails
# scripts/check_layers.py (on a copy of src/ with one upward include added).
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fixture="$repo/tests/layers/fixture"

build() {  # build DIR [cmake args...]
  local dir="$1"
  shift
  cmake -S "$fixture" -B "$dir" -G Ninja -DCINDER_SOURCE_DIR="$repo" "$@" >/dev/null &&
    cmake --build "$dir" >"$dir.log" 2>&1
}

build "$work/right" || { cat "$work/right.log"; echo "FAIL: the right-way fixture does not build"; exit 1; }
if build "$work/wrong" -DCINDER_WRONG_WAY=ON; then
  echo "FAIL: a call from the low layer to the high one linked"
  exit 1
fi
grep -q "undefined reference to \`High()'" "$work/wrong.log" ||
  { cat "$work/wrong.log"; echo "FAIL: the wrong-way build failed for another reason"; exit 1; }
echo "ok: a wrong-way call fails the link check"

"$repo/scripts/check_layers.py" --quiet || { echo "FAIL: the tree itself has a wrong-way include"; exit 1; }
mkdir "$work/tree"
cp -r "$repo/src" "$work/tree/src"
printf '#include "app/frame.h"\nvoid CallsTheDriver() { RunFrame(); }\n' >>"$work/tree/src/ui/widgets.cpp"
if out="$("$repo/scripts/check_layers.py" --root "$work/tree")"; then
  echo "FAIL: an include of the driver from ui/ passed the check"
  exit 1
fi
echo "$out" | grep -q 'src/ui/widgets.cpp:.*ui/ includes app/, which sits above it' ||
  { echo "$out"; echo "FAIL: the check did not name the include"; exit 1; }
echo "ok: a wrong-way include fails the include check"
