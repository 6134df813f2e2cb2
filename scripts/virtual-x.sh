#!/usr/bin/env bash
# Runs a command on a virtual X server (Xvfb) of its own, as xvfb-run does, but the server picks a
# free display number itself (-displayfd) instead of a number guessed from the lock files: two
# started together never share one, and a number a server holds without a lock file is passed over.
#   scripts/virtual-x.sh [-s "server arguments"] command [arguments]
# The command runs with DISPLAY and an XAUTHORITY holding the server's cookie; the script ends with
# the command's status and stops the server. Ends with 1, with the server's output, when the server
# does not start.
set -euo pipefail
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = -s ] && [ $# -ge 2 ]; then
  server_args=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [-s \"server arguments\"] command [arguments]" >&2
  exit 2
fi
folder=$(mktemp -d "${TMPDIR:-/tmp}/virtual-x.XXXXXX")
server=
# shellcheck disable=SC2317 # called by the trap
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
export XAUTHORITY=$folder/Xauthority
cookie=$(mcookie)
# The server takes every cookie of its file, whatever display an entry names; the command's entry
# names the display once the server has chosen it.
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
mkfifo "$folder/display"
# The server writes its display number into the pipe once it takes connections. It does not reset
# when its last client leaves: a client connecting in that moment would be turned away.
# shellcheck disable=SC2086
Xvfb -displayfd 3 $server_args -nolisten tcp -noreset -auth "$XAUTHORITY" 3>"$folder/display" \
  >"$folder/server.log" 2>&1 &
server=$!
number=
read -r number <"$folder/display" || true
if ! [[ $number =~ ^[0-9]+$ ]]; then
  echo "virtual-x: the X server (Xvfb) did not start. Its output:" >&2
  sed 's/^/  /' "$folder/server.log" >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
[ "$number" = 0 ] || xauth -q -f "$XAUTHORITY" remove :0
export DISPLAY=:$number
status=0
"$@" || status=$?
exit "$status"
