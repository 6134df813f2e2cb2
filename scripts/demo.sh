#!/usr/bin/env bash
# Builds the runnable tree (Release) and runs the program on the demo: the device simulator on loopback
# and the client. The first time, the tree's data folder is set up with the demo's administrator
# password and lists the simulator's demo devices: log in, open Live View on the start page,
# double-click a camera and its live video shows.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release}
# The tree alone (target korvel_tree): the tests and benchmarks are scripts/test.sh's. Each library's
# files are compiled in batches, which a tree built once gains from.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_UNITY=ON
cmake --build "$BUILD" -j "$(nproc)" --target korvel_tree
TREE="$BUILD/tree"
DEMO_PASSWORD=${DEMO_PASSWORD:-Demo#2026}
"$TREE/bin/demo_datadir" "$TREE/demo/catalogue.xml" "$DEMO_PASSWORD"
echo "Log in as qirnu with the password $DEMO_PASSWORD (set DEMO_PASSWORD for another on a fresh tree)," >&2
echo "open Live View on the start page and double-click a camera in the tree." >&2
SIM_PID=""
if [ -x "$TREE/bin/devsim" ]; then
  "$TREE/bin/devsim" --catalogue "$TREE/demo/catalogue.xml" &
  SIM_PID=$!
  trap '[ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true' EXIT
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb." >&2
  xvfb-run -a "$TREE/bin/Korvel VMS" "$@"
else
  "$TREE/bin/Korvel VMS" "$@"
fi
