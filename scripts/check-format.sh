#!/usr/bin/env bash
# Fails, naming them, when C++ files are not as the root .clang-format writes them: the files given,
# or every tracked source. scripts/format.sh mends them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
# A hundred files a process, one process a core: a process a file cost CI five minutes on two cores.
# clang-format names each file it would change ("file:line:col: error: ...").
mapfile -t bad < <(printf '%s\0' "${files[@]}" \
  | xargs -0 -n 100 -P "$(nproc)" clang-format --style=file --dry-run --Werror 2>&1 >/dev/null \
  | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
# A file clang-format cannot read is not formatted either.
for f in "${files[@]}"; do
  [ -r "$f" ] || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted (scripts/format.sh):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
