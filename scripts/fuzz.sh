#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs them all at once, each for a bounded time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); TARGETs among fuzz_xfile fuzz_png fuzz_wav fuzz_settings
# fuzz_console fuzz_save fuzz_replay fuzz_text fuzz_content (default all). Each
# target starts from its seed corpus (the generated content, the fixtures, saved games and the
# hand-made seeds of fuzz/seeds) and keeps what it finds in build-fuzz/corpus/TARGET for the next
# run; a crashing input is written to build-fuzz/findings/ and the script fails naming it. Logs
# are in build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_xfile fuzz_png fuzz_wav fuzz_settings fuzz_console fuzz_save fuzz_replay
           fuzz_text fuzz_content)
fi
build="${CINDER_FUZZ_BUILD_DIR:-build-fuzz}"

mkdir -p "$build"
build="$(cd "$build" && pwd)"  # the console target runs in a game folder of its own

# Debian's source of the installed libpng, unpacked once into build-fuzz/libpng-src, so that the
# PNG target's decoder is built with coverage. apt-get fetches it through a private list that
# names the machine's own Debian archives as source archives (the system's apt set-up is left as
# it is): the installed version when the archive still has it, else the newest it has.
fetch_libpng() {
  local apt="$build/apt" dest="$1"
  rm -rf "$apt" && mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/get"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    if grep -q debian "$f" 2>/dev/null; then
      sed 's/^Types: deb$/Types: deb-src/' "$f" >"$apt/parts/${f##*/}"
    fi
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -f "$f" ]; then sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' "$f" >>"$apt/parts/system.list"; fi
  done
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -qq)
  apt-get "${opts[@]}" update >/dev/null 2>&1 || return 1
  local package version
  read -r package version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' libpng16-16)
  local v
  for v in "$version" $(apt-cache "${opts[@]}" showsrc "$package" 2>/dev/null |
                        sed -n 's/^Version: //p' | sort -rV); do
    rm -f "$apt/get"/*
    if (cd "$apt/get" && apt-get "${opts[@]}" source --download-only "$package=$v" >/dev/null 2>&1); then
      rm -rf "$dest"
      dpkg-source -x "$apt/get"/*.dsc "$dest" >/dev/null 2>&1 || return 1
      echo "$package $v (installed: $version)" >"$dest/.cinder-version"
      return 0
    fi
  done
  return 1
}
png_src="$build/libpng-src"
if [ ! -f "$png_src/png.c" ] && ! fetch_libpng "$png_src"; then
  echo "warning: libpng's source could not be had; fuzz_png runs on the uninstrumented decoder" >&2
fi
png_arg=()
if [ -f "$png_src/png.c" ]; then png_arg=(-DCINDER_FUZZ_LIBPNG_DIR="$png_src"); fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCINDER_FUZZ=ON -DCINDER_SANITIZE=ON "${png_arg[@]}" >/dev/null
cmake --build "$build" --target fuzz-targets

game="$build/game"
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus" "$build/findings" "$build/logs"

# The seed corpora: real files of the game and small hand-made ones.
for t in fuzz_xfile fuzz_png fuzz_wav fuzz_settings fuzz_console fuzz_save fuzz_replay fuzz_text \
  fuzz_content; do
  mkdir -p "$seeds/$t"
done
cp "$game"/Models/*.x tests/data/xfiles/*.x "$seeds/fuzz_xfile/"
find "$game/Materials/Textures" -name '*.png' | while read -r f; do
  cp "$f" "$seeds/fuzz_png/$(echo "${f#"$game"/}" | tr '/' '_')"
done
cp tests/data/reference/*.png "$seeds/fuzz_png/" 2>/dev/null || true
# libpng's own test images: every colour type, bit depth, interlacing and ancillary chunk.
if [ -d "$png_src/contrib" ]; then
  find "$png_src/contrib/pngsuite" "$png_src/contrib/testpngs" -name '*.png' -size -64k |
    while read -r f; do cp "$f" "$seeds/fuzz_png/libpng_$(basename "$(dirname "$f")")_${f##*/}"; done
fi
cp "$game"/Sounds/*.wav "$seeds/fuzz_wav/"
# Small WAV files: 16-bit mono PCM, 8-bit stereo PCM, 32-bit float, a "LIST" chunk before "fmt ".
wav() {  # wav NAME FORMAT_HEX DATA_HEX [EXTRA_CHUNK_HEX]
  local fmt="$2" data="$3" extra="${4:-}"
  local body="57415645${extra}666d7420$(le32 $((${#fmt} / 2)))${fmt}64617461$(le32 $((${#data} / 2)))${data}"
  local hex="52494646$(le32 $((${#body} / 2)))${body}"
  printf "$(printf '%s' "$hex" | sed 's/../\\x&/g')" > "$seeds/fuzz_wav/$1"
}
le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
wav pcm16_mono.wav 0100010044ac00008858010002001000 00000040ff7f0080
wav pcm8_stereo.wav 0100020044ac00008858010002000800 80ff0080ff007f80
wav float_mono.wav 0300010044ac000010b1020004002000 0000803f000080bf
wav list_first.wav 0100010044ac00008858010002001000 0100ff7f 4c4953540400000061626364
cp "$game/settings.ini" fuzz/seeds/settings/* "$seeds/fuzz_settings/"
cp fuzz/seeds/console/* "$seeds/fuzz_console/"
cp fuzz/seeds/save/* "$seeds/fuzz_save/"
cp fuzz/seeds/png/* "$seeds/fuzz_png/"
cp fuzz/seeds/replay/* scripts/*.replay tests/data/replays/*.replay "$seeds/fuzz_replay/"
cp fuzz/seeds/text/* "$seeds/fuzz_text/"
# Every content file of the game as it is, under its path (the target's first line).
(cd "$game" && find Models Materials Sounds -type f) | while read -r f; do
  { printf '%s\n' "$f"; cat "$game/$f"; } >"$seeds/fuzz_content/$(echo "$f" | tr '/' '_')"
done
cp fuzz/seeds/content/* "$seeds/fuzz_content/"

# Every target at once, each bounded in time and memory.
# The largest input of each: as large as the reader's real inputs (settings files and console
# lines up to a megabyte, X files and saves to their readers' limits of 16 MiB, whole content
# files as large as the generated ones and more, scripts to the replay reader's own limit).
declare -A max_len=([fuzz_xfile]=16777216 [fuzz_png]=1048576 [fuzz_wav]=1048576
                    [fuzz_settings]=1048576 [fuzz_console]=1048576 [fuzz_replay]=4194304
                    [fuzz_text]=1048576 [fuzz_content]=4194304 [fuzz_save]=16777216)
# A content input is a whole game session (start-up, a few hundred frames, shutdown): it has
# longer than one call of a reader.
declare -A timeout=([fuzz_content]=90)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan_suppressions.txt}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout="${timeout[$t]:-20}" -rss_limit_mb=2048 \
    -max_len="${max_len[$t]:-4096}" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" \
    "$build/corpus/$t" "$seeds/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$') runs, nothing found"
  else
    failed=1
    echo "$t: FAILED, see $build/logs/$t.log"
    grep -E 'ERROR|runtime error|Test unit written|SUMMARY' "$build/logs/$t.log" | head -n 8 || true
  fi
done
exit $failed
