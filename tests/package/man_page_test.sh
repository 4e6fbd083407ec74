#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The man page through man with groff's warnings on: any warning fails.
# usage: man_page_test.sh PAGE
set -euo pipefail
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi
echo "$1: no warnings"
