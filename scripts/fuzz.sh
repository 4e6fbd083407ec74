#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs them all at once, each for a bounded time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); TARGETs among fuzz_xfile fuzz_png fuzz_wav fuzz_settings
# fuzz_console fuzz_save (default all). Each target starts from its seed corpus (the generated
# content, the fixtures and two saved games) and keeps what it finds in build-fuzz/corpus/TARGET
# for the next run; a crashing input is written to build-fuzz/findings/ and the script fails
# naming it. Logs are in build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_xfile fuzz_png fuzz_wav fuzz_settings fuzz_console fuzz_save)
fi
build="${CINDER_FUZZ_BUILD_DIR:-build-fuzz}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCINDER_FUZZ=ON -DCINDER_SANITIZE=ON >/dev/null
cmake --build "$build" --target fuzz-targets
build="$(cd "$build" && pwd)"  # the console target runs in a game folder of its own

game="$build/game"
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus" "$build/findings" "$build/logs"

# The seed corpora: real files of the game and small hand-made ones.
mkdir -p "$seeds/fuzz_xfile" "$seeds/fuzz_png" "$seeds/fuzz_wav" "$seeds/fuzz_settings" \
  "$seeds/fuzz_console" "$seeds/fuzz_save"
cp "$game"/Models/*.x tests/data/xfiles/*.x "$seeds/fuzz_xfile/"
find "$game/Materials/Textures" -name '*.png' | while read -r f; do
  cp "$f" "$seeds/fuzz_png/$(echo "${f#"$game"/}" | tr '/' '_')"
done
cp tests/data/reference/*.png "$seeds/fuzz_png/" 2>/dev/null || true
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

# Every target at once, each bounded in time and memory.
declare -A max_len=([fuzz_xfile]=65536 [fuzz_png]=65536 [fuzz_wav]=16384 [fuzz_settings]=4096
                    [fuzz_console]=1024 [fuzz_save]=131072)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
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
