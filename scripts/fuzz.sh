#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build/fuzz and runs each for a bounded time, two at a time: FUZZ_SECONDS per target (6 by
# default, so the twenty-eight targets take about 84 seconds on 2 cores; a longer run is
# FUZZ_SECONDS=600 by hand). Inputs found grow a corpus in
# build/fuzz/corpus; a crash leaves its input in build/fuzz/crashes and fails the script. Copy
# such an input to fuzz/corpus/<target>/ once it is mended: the test suite replays that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-6}
JOBS=${FUZZ_JOBS:-2}

# In CI (CI=true) the tree is built as scripts/test.sh builds its trees: libraries compiled in
# batches (KORVEL_UNITY) and programs linked without position independence. Warnings are left to
# the test trees, which compile the same sources with -Werror.
FUZZ_OPTIONS=()
if [ "${CI:-}" = true ]; then
  FUZZ_OPTIONS=(-DKORVEL_UNITY=ON -DCMAKE_EXE_LINKER_FLAGS=-no-pie)
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_FUZZ=ON \
  -DKORVEL_SANITIZE=address -DKORVEL_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  "${FUZZ_OPTIONS[@]}" >/dev/null
cmake --build "$BUILD" --target fuzz_all -j "$(nproc)"

mkdir -p "$BUILD/crashes" "$BUILD/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen
# Every input is written to a file and the stores sync what they write: in memory that costs little.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export BUILD SECONDS_EACH

run_one() {
  local name=$1
  mkdir -p "$BUILD/corpus/$name"
  # The first folder takes what is found; the kept seeds are only read.
  if "$BUILD/fuzz/fuzz_$name" "$BUILD/corpus/$name" "fuzz/corpus/$name" -max_total_time="$SECONDS_EACH" \
      -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 -artifact_prefix="$BUILD/crashes/$name-" \
      >"$BUILD/logs/$name.log" 2>&1; then
    echo "fuzz_$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/logs/$name.log" | grep -o '[0-9]*$') inputs, no crash"
  else
    echo "fuzz_$name: FAILED, see $BUILD/logs/$name.log and $BUILD/crashes/"
    return 1
  fi
}
export -f run_one

targets=()
for dir in fuzz/corpus/*/; do
  targets+=("$(basename "$dir")")
done
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}'
