#!/usr/bin/env bash
# Builds a Release tree and runs the program on the demo: the device simulator on loopback and the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" -j "$(nproc)"
TREE="$BUILD/tree"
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
