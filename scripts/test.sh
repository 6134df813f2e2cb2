#!/usr/bin/env bash
# Builds a Debug tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test headless,
# then the same suite in a ThreadSanitizer tree (KORVEL_TSAN=0 leaves that out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

# clang compiles the tree in about a third of GCC's time (two cores: 22 against 69 minutes for the
# ASan tree), which keeps CI inside its time on a small machine. CC and CXX pick another compiler.
if [ -z "${CC:-}" ] && [ -z "${CXX:-}" ]; then
  export CC=clang CXX=clang++
fi

# CI (CI=true) builds with warnings as errors and leaves out the benchmarks and screenshot programs.
# Its disk holds one tree at a time: CI keeps line tables only (what the sanitizers' reports print),
# links the programs without position independence (no run-time relocation tables), caches nothing
# (a fresh machine never hits) and removes each tree once its step has passed. That is a third of the full
# tree's size. It compiles each library's files in batches (KORVEL_UNITY): its library objects take
# about 2.5 times less CPU.
CI_OPTIONS=()
CTEST_OPTIONS=()
if [ "${CI:-}" = true ]; then
  CI_OPTIONS=(-DKORVEL_WERROR=ON -DKORVEL_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
    -DCMAKE_EXE_LINKER_FLAGS=-no-pie -DKORVEL_UNITY=ON)
  if [ -z "${CCACHE_NODISABLE:-}" ]; then
    export CCACHE_DISABLE=1
  fi
  # A test that fails is run once more: the program tests wait up to a minute for a condition, and a
  # machine at several times its cores' load (seen: load 20 on 8 cores) can exceed that. The first
  # failure stays in the log.
  CTEST_OPTIONS=(--repeat until-pass:2)
fi

# The cores the tests share (TEST_JOBS, the machine's by default). A test that computes takes a core;
# one that mostly waits (korvel_test's WAITS: for its peers' timeouts, or for pictures the simulator
# sends in real time; measured alone, under a third of a core) takes a quarter, so it runs beside the
# busy ones. ctest hands out four slots a core through a resource file. The few tests that compute
# for minutes start first (their COST).
TEST_JOBS=${TEST_JOBS:-$(nproc)}
run_tests() {
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' \
    "$((TEST_JOBS * 4))" >cores.json
  ctest --output-on-failure -j "$((TEST_JOBS * 4))" --resource-spec-file cores.json "${CTEST_OPTIONS[@]}" "$@"
}

BUILD=${BUILD_DIR:-build/debug}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=address "${CI_OPTIONS[@]}"
cmake --build "$BUILD" -j "$(nproc)"
# CI checks the format of the whole tree and lints the sources the last commit touched (linting the
# whole tree takes too long).
if [ "${CI:-}" = true ]; then
  bash scripts/check-format.sh
  BUILD_DIR=$BUILD bash scripts/tidy.sh --last-commit
fi
(
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  cd "$BUILD" && run_tests "$@"
)

# CI fuzzes each reader of outside data for a bounded time (scripts/fuzz.sh, about 2 minutes).
if [ "${CI:-}" = true ] && [ "${KORVEL_FUZZ_STEP:-1}" != 0 ]; then
  bash scripts/fuzz.sh
  rm -rf "${FUZZ_BUILD_DIR:-build/fuzz}"
fi
if [ "${CI:-}" = true ]; then
  rm -rf "$BUILD"
fi

if [ "${KORVEL_TSAN:-1}" != 0 ]; then
  TSAN_BUILD=${TSAN_BUILD_DIR:-build/tsan}
  # The tests on one thread (widgets, fuzz replays) ran in the address tree; this one runs the rest.
  cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=thread -DKORVEL_THREAD_TESTS_ONLY=ON \
    "${CI_OPTIONS[@]}"
  cmake --build "$TSAN_BUILD" -j "$(nproc)"
  (
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
    cd "$TSAN_BUILD" && run_tests "$@"
  )
fi
