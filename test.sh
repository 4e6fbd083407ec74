#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cd "${CINDER_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" ${CINDER_CTEST_ARGS:-}
