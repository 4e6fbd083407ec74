#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds, checks the include layering and runs every test through CTest.
#
# In continuous integration (CI=true) it then also runs the whole suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/; LeakSanitizer checks every
# program at exit) and, at the same time, every fuzz target for a short bounded run
# (scripts/fuzz.sh, CINDER_FUZZ_SECONDS each, 60 by default, all at once).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh test
# The include layering (docs/ARCHITECTURE.md, "Layers"): a wrong-way include stops the run.
scripts/check_layers.py
(cd "${CINDER_BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" ${CINDER_CTEST_ARGS:-})

if [ "${CI:-}" = "true" ]; then
  fuzz_log=$(mktemp)
  scripts/fuzz.sh "${CINDER_FUZZ_SECONDS:-60}" >"$fuzz_log" 2>&1 &
  fuzz_pid=$!

  CINDER_BUILD_DIR=build-asan CINDER_CMAKE_ARGS="-DCINDER_SANITIZE=ON" scripts/setup.sh test
  # Every test runs once: a failing test fails the run. (The desktop programs carry the options
  # that keep LeakSanitizer's scan at exit off guessed thread-local ranges: desktop/sanitizer/.)
  sanitizers=0
  (cd build-asan &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$PWD/../tests/lsan_suppressions.txt" \
      ctest --output-on-failure -j"$(nproc)" ${CINDER_CTEST_ARGS:-}) || sanitizers=1

  fuzz=0
  wait "$fuzz_pid" || fuzz=1
  echo "--- fuzzing (scripts/fuzz.sh) ---"
  tail -n 20 "$fuzz_log"
  rm -f "$fuzz_log"
  if [ "$sanitizers" -ne 0 ]; then echo "the sanitizer build of the tests failed"; fi
  if [ "$fuzz" -ne 0 ]; then echo "a fuzz target found a failing input"; fi
  exit $((sanitizers | fuzz))
fi
