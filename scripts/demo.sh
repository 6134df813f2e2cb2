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

# The program starts only once the simulator listens on every port of its catalogue: otherwise it
# would talk to whatever program holds them. The simulator says "devsim ready" when it listens, and
# exits naming the port it could not take.
SIM_LOG="$BUILD/devsim.log"
SIM_WAIT=${SIM_WAIT:-60}
"$TREE/bin/devsim" --catalogue "$TREE/demo/catalogue.xml" --exit-with-parent >"$SIM_LOG" 2>&1 &
SIM_PID=$!
trap 'kill "$SIM_PID" 2>/dev/null || true' EXIT
deadline=$((SECONDS + SIM_WAIT))
until grep -q '^devsim ready' "$SIM_LOG"; do
  if ! kill -0 "$SIM_PID" 2>/dev/null; then
    echo "demo: the device simulator could not start:" >&2
    sed 's/^/  /' "$SIM_LOG" >&2
    if grep -q 'cannot listen on' "$SIM_LOG"; then
      echo "demo: another program holds that port (an earlier demo still running?); stop it and run the demo again." >&2
    fi
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "demo: the device simulator was not ready within $SIM_WAIT s (SIM_WAIT); its output is in $SIM_LOG." >&2
    exit 1
  fi
  sleep 0.2
done
echo "Log in as qirnu with the password $DEMO_PASSWORD (set DEMO_PASSWORD for another on a fresh tree)," >&2
echo "open Live View on the start page and double-click a camera in the tree." >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb." >&2
  xvfb-run -a "$TREE/bin/Korvel VMS" "$@"
else
  "$TREE/bin/Korvel VMS" "$@"
fi
