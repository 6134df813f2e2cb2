#!/usr/bin/env bash
# Runs the demo on a built runnable tree: readies its data folder, starts the device simulator with
# the demo catalogue, runs the program (under Xvfb when there is no display) until its last copy
# ends (scripts/run-program.sh: Switch User restarts it), then stops the simulator.
# Usage: demo-run.sh <tree> [arguments of the program]
# Ends with 0 when the program ended normally, 1 when the simulator could not start, else with the
# program's failing status.
# Ends with 1 at once, before it writes anything, while another demo runs on the tree.
set -euo pipefail
SCRIPTS=$(cd "$(dirname "$0")" && pwd)
TREE=$1
shift
# One demo a tree: the running one holds the lock until it ends, and a second one leaves its data
# folder and its simulator's log alone. The program and the simulator do not inherit the lock.
exec 9>>"$TREE/demo.lock"
if ! flock -n 9; then
  echo "demo: a demo already runs on $TREE; end it (close its program) and run the demo again." >&2
  exit 1
fi
DEMO_PASSWORD=${DEMO_PASSWORD:-Demo#2026}
"$TREE/bin/demo_datadir" "$TREE/demo/catalogue.xml" "$DEMO_PASSWORD" 9>&-

# The program starts only once the simulator listens on every port of its catalogue: otherwise it
# would talk to whatever program holds them. The simulator says "devsim ready" when it listens, and
# exits naming the port it could not take.
SIM_LOG=${SIM_LOG:-$(dirname "$TREE")/devsim.log}
SIM_WAIT=${SIM_WAIT:-60}
"$TREE/bin/devsim" --catalogue "$TREE/demo/catalogue.xml" --exit-with-parent >"$SIM_LOG" 2>&1 9>&- &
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
run=(bash "$SCRIPTS/run-program.sh" "$TREE/bin/Korvel VMS" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running under Xvfb." >&2
  run=(bash "$SCRIPTS/virtual-x.sh" "${run[@]}")
fi
status=0
"${run[@]}" 9>&- || status=$?
# The simulator stops on SIGTERM; should it hang, it is killed after 10 s. The timer holds none of
# the demo's output, so a pipe the demo writes into ends with the demo.
kill "$SIM_PID" 2>/dev/null || true
sleep 10 </dev/null >/dev/null 2>&1 9>&- &
timer=$!
wait -n "$SIM_PID" "$timer" 2>/dev/null || true
kill -KILL "$SIM_PID" "$timer" 2>/dev/null || true
wait "$SIM_PID" "$timer" 2>/dev/null || true
exit "$status"
