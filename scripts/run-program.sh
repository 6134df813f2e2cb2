#!/usr/bin/env bash
# Runs the program and returns once it has ended together with every copy it restarted into (Switch
# User, a change of language). The program asks for its restart in the file named by
# KORVEL_RESTART_NOTE; this script then starts the new copy, without arguments as the program itself
# would, when the old one has ended. So the caller knows when the last copy ends, and no two copies
# use the data folder at once.
# Usage: run-program.sh <program> [arguments of the first copy]
# Ends with 0 when every copy ended as the program normally does: 0, or 773 when its main window was
# closed (a status keeps 8 bits: 5). Otherwise with the first other status, and says so.
set -uo pipefail
program=$1
shift
note=$(mktemp "${TMPDIR:-/tmp}/korvel-restart.XXXXXX")
trap 'rm -f "$note"' EXIT
export KORVEL_RESTART_NOTE=$note
result=0
while :; do
  : >"$note"
  "$program" "$@"
  status=$?
  case $status in
    0 | 5) ;;
    *)
      echo "run-program: $(basename "$program") ended with status $status" >&2
      [ "$result" -ne 0 ] || result=$status
      ;;
  esac
  [ -s "$note" ] || break
  set --
done
exit "$result"
