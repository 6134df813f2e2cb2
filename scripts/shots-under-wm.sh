#!/usr/bin/env bash
# Runs a screenshot program under a virtual X server with a window manager (openbox), where windows
# are stacked, framed and kept on top as on an operator's desktop, which the bare server does not do:
#   scripts/shots-under-wm.sh build/shots/tests/mainwindow/alarm_shots/bin/alarm_shots shots/wm
# The shots run only once the window manager has taken the screen; when it does not, the script
# fails with the window manager's output and takes no shot.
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
# Under a display the system libraries (D-Bus among them) keep a few allocations until the end,
# which an address-sanitized program would report as leaks.
if [ -z "${LSAN_OPTIONS+set}" ]; then
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
fi
# On a virtual X server of its own, on the display the server chose free.
# shellcheck disable=SC2016
bash scripts/virtual-x.sh -s "-screen 0 1600x1000x24" bash -c '
  # The server may take a moment before it answers (at most 10 s).
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "shots-under-wm: the X server of display $DISPLAY does not answer; no shots taken" >&2
    exit 1
  fi
  log=$(mktemp)
  openbox >"$log" 2>&1 &
  wm=$!
  trap "kill $wm 2>/dev/null; rm -f $log" EXIT
  # The shots start once the window manager has taken the screen (at most 10 s).
  taken=no
  for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      taken=yes
      break
    fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$taken" != yes ]; then
    echo "shots-under-wm: openbox did not take the screen of display $DISPLAY; no shots taken. Its output:" >&2
    cat "$log" >&2
    exit 1
  fi
  "$@"
  status=$?
  exit $status' shots "$program" "$@"
