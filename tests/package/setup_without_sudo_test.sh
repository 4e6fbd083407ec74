#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/setup.sh run by a normal user on a machine without sudo, with a package missing: it
# names the packages and the one command that installs them, exits 1, and builds nothing. Each
# mode (play, test) lists its own set. The machine's dpkg-query is replaced by one that reports
# a single package of each set as missing; sudo is out of reach on the PATH.
# usage: setup_without_sudo_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir "$tmp/bin"
for tool in dirname id bash env cat; do ln -s "$(command -v "$tool")" "$tmp/bin/$tool"; done
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/bash
case "${@: -1}" in
  libsdl2-dev|lintian) echo "unknown ok not-installed" ;;
  *) echo "install ok installed" ;;
esac
STUB
cat >"$tmp/bin/cmake" <<'STUB'
#!/bin/bash
echo "cmake was run" >&2
exit 3
STUB
chmod +x "$tmp/bin/dpkg-query" "$tmp/bin/cmake"
run_as=()
if [ "$(id -u)" -eq 0 ]; then run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi

faults=0
# mode | the packages it must name | a package it must not name
while IFS='|' read -r mode names absent; do
  code=0
  out=$(cd "$tmp" && "${run_as[@]}" env -i PATH="$tmp/bin" HOME="$tmp" \
    bash "$source_dir/scripts/setup.sh" $mode 2>&1) || code=$?
  line=$(grep -c "^  apt-get install --no-install-recommends $names\$" <<<"$out" || true)
  if [ "$code" -ne 1 ] || [ "$line" -ne 1 ] || grep -q "cmake was run\|$absent" <<<"$out"; then
    echo "setup.sh ${mode:-(no mode)}: exit $code (expected 1), said:"
    echo "$out"
    faults=1
  fi
done <<'CASES'
play|libsdl2-dev|lintian
test|libsdl2-dev lintian|sudo: command not found
|libsdl2-dev lintian|sudo: command not found
CASES
[ "$faults" -eq 0 ] && echo "without sudo, setup.sh names the packages to install and stops"
exit "$faults"
