#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The binary's command line and the one version the build gives everything: --help and --version
# print and exit 0 without opening a window (no display is set), anything else is named on
# standard error and exits 2; --version, the metainfo's newest release, the package's release
# history and the man page all say the project's version.
# usage: command_line_test.sh BINARY VERSION PACKAGING_DIR APP_ID
set -uo pipefail
binary="$1" version="$2" packaging="$3" id="$4"
faults=0
fault() { echo "$1"; faults=1; }
unset DISPLAY WAYLAND_DISPLAY

out=$("$binary" --version 2>&1); code=$?
[ "$code" -eq 0 ] && [ "$out" = "cinder-hollow $version" ] ||
  fault "--version: exit $code, printed '$out' (expected 'cinder-hollow $version')"
out=$("$binary" --help 2>&1); code=$?
[ "$code" -eq 0 ] && grep -q '^Usage: cinder-hollow \[--help | --version\]' <<<"$out" &&
  grep -q 'XDG_CONFIG_HOME' <<<"$out" || fault "--help: exit $code, printed: $out"

# argument(s) | what standard error names
while IFS='|' read -r args expected; do
  read -ra argv <<<"$args"
  err=$("$binary" "${argv[@]}" 2>&1 >/dev/null); code=$?
  [ "$code" -eq 2 ] && grep -qF -- "$expected" <<<"$err" && grep -qF -- "--help" <<<"$err" ||
    fault "'$args': exit $code (expected 2), said: $err"
done <<'CASES'
-x|unknown argument '-x'
--versions|unknown argument '--versions'
settings.ini|unknown argument 'settings.ini'
--help --version|--help and --version go alone
--version extra|unknown argument 'extra'
CASES

release=$(grep -o '<release version="[^"]*"' "$packaging/$id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fault "the metainfo's newest release is '$release', not $version"
entry=$(head -n 1 "$packaging/changelog" | sed -n 's/^cinder-hollow (\([^)]*\)).*/\1/p')
[ "$entry" = "$version" ] || fault "packaging/changelog.in's newest entry is '$entry', not $version"
grep -q "^\.TH CINDER-HOLLOW 6 .*\"Cinder Hollow $version\"" "$packaging/cinder-hollow.6" ||
  fault "the man page does not say version $version"
[ "$faults" -eq 0 ] && echo "the command line and version $version everywhere"
exit "$faults"
