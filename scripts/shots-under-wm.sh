#!/usr/bin/env bash
# Runs a screenshot program under a virtual X server with a window manager (openbox), where windows
# are stacked, framed and kept on top as on an operator's desktop, which the bare server does not do:
#   scripts/shots-under-wm.sh build/shots/tests/mainwindow/alarm_shots/bin/alarm_shots shots/wm
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 <screenshot program> <folder> [arguments]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh openbox x11-utils
program=$1
shift
mkdir -p "$1"
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox &
  wm=$!
  # The shots start once the window manager has taken the screen (at most 10 s).
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$@"
  status=$?
  kill "$wm"
  exit $status' shots "$program" "$@"
