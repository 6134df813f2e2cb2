#!/usr/bin/env bash
# Builds the runnable tree (Release) and runs the program on the demo (scripts/demo-run.sh): the
# device simulator on loopback and the client. The first time, the tree's data folder is set up with
# the demo's administrator password and lists the simulator's demo devices: log in, open Live View on
# the start page, double-click a camera and its live video shows.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build/release}
# A demo that runs on the tree is found before anything is installed or built (scripts/demo-run.sh
# holds its lock until it ends, and checks again).
if [ -e "$BUILD/tree/demo.lock" ] && ! flock -n "$BUILD/tree/demo.lock" true; then
  echo "demo: a demo already runs on $BUILD/tree; end it (close its program) and run the demo again." >&2
  exit 1
fi
bash scripts/install-deps.sh
# The tree alone (target korvel_tree): the tests and benchmarks are scripts/test.sh's. Each library's
# files are compiled in batches, which a tree built once gains from.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_UNITY=ON
cmake --build "$BUILD" -j "$(nproc)" --target korvel_tree
# The simulator's output goes to $BUILD/devsim.log.
exec bash scripts/demo-run.sh "$BUILD/tree" "$@"
