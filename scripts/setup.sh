#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing, then configures and builds the project into
# build/ (or $CINDER_BUILD_DIR).
#
#   scripts/setup.sh play   what the game needs to build and run; builds the game and its content
#   scripts/setup.sh        (or test) also what the tests, benchmarks and fuzzing need; builds all
#
# As a normal user it installs through sudo; without sudo it says what to install and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-test}"

# The game: the compiler, CMake and Ninja, the libraries it links, cairo for the content
# generator, and the fonts and the Mesa drivers it runs with.
play_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fontconfig fonts-liberation2 fonts-urw-base35 xfonts-base
  libpng-dev libcairo2-dev nlohmann-json3-dev
)
# The tests: GoogleTest and Google Benchmark, the X server and tools the end-to-end tests drive
# the game with, clang for the fuzz targets, and the package's validators.
test_packages=(
  python3 libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-xserver-utils imagemagick
  clang libclang-rt-14-dev clang-format
  dpkg-dev lintian desktop-file-utils appstream man-db file
)
case "$mode" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [play|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  install_line="apt-get install --no-install-recommends ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Cinder Hollow needs these Debian packages; install them as root, then run this again:"
      echo "  $install_line"
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  if ! "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
    ! "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends "${missing[@]}"; then
    echo "Could not install the packages; install them as root, then run this again:"
    echo "  $install_line"
    exit 1
  fi
fi

build_dir="${CINDER_BUILD_DIR:-build}"
build_type="${CINDER_BUILD_TYPE:-RelWithDebInfo}"
if [ "$mode" = play ]; then
  # A build folder made for playing leaves the tests out; one made by ./test.sh keeps them.
  testing=()
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then testing=(-DBUILD_TESTING=OFF); fi
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${testing[@]}" \
    ${CINDER_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build_dir" --target cinder-hollow game-content
else
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DBUILD_TESTING=ON \
    ${CINDER_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build_dir"
fi
