#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package as a packager would: its own build folder with Debian's games layout
# (/usr/games, /usr/share/games/cinder-hollow), no tests, Debian's hardening flags, then
# cpack -G DEB. lintian must find no error and no warning in it; what it says is printed. The
# package is left as OUT/cinder-hollow.deb for the end-to-end test.
# usage: build_deb.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
work="$2"
mkdir -p "$work"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compilers'.
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S "$source_dir" -B "$work/build" -G Ninja -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DCINDER_DATADIR=share/games/cinder-hollow >/dev/null
cmake --build "$work/build" --target cinder-hollow game-content icons man-page changelog >/dev/null
rm -rf "$work/build/package"
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work"/build/package/cinder-hollow_*.deb)
cp "$deb" "$work/cinder-hollow.deb"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends Recommends

# The binary in it is stripped; the content and the desktop's files are where Debian puts them.
contents=$(dpkg-deb -c "$deb")
for f in ./usr/games/cinder-hollow ./usr/share/games/cinder-hollow/Models/floor.x \
  ./usr/share/games/cinder-hollow/settings.ini ./usr/share/applications/ \
  ./usr/share/metainfo/ ./usr/share/icons/hicolor/scalable/apps/ ./usr/share/man/man6/cinder-hollow.6.gz \
  ./usr/share/doc/cinder-hollow/copyright; do
  grep -q " $f" <<<"$contents" || { echo "not in the package: $f"; exit 1; }
done
unpacked="$work/unpacked"
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
file "$unpacked/usr/games/cinder-hollow" | grep -q ", stripped" ||
  { echo "the packaged binary is not stripped: $(file "$unpacked/usr/games/cinder-hollow")"; exit 1; }
# shlibdeps found the libraries the binary links.
for lib in libsdl2-2.0-0 libepoxy0 libfreetype6 libfontconfig1 libpng16-16; do
  dpkg-deb -f "$deb" Depends | grep -q "$lib" || { echo "the package does not depend on $lib"; exit 1; }
done

report=$(lintian --pedantic -I "$deb" 2>&1 | grep -v "running with root privileges" || true)
echo "${report:-lintian: nothing to say}"
if grep -q '^[EW]: ' <<<"$report"; then echo "lintian found errors or warnings"; exit 1; fi
echo "package built, lintian passes"
