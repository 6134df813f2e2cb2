#!/usr/bin/env bash
# Runs clang-tidy (root .clang-tidy) over C++ sources with the build's compile_commands.json.
#   scripts/tidy.sh [file.cpp ...]      the files given
#   scripts/tidy.sh --since <revision>  the sources changed since a git revision (e.g. origin/main)
#   scripts/tidy.sh --last-commit       the sources the last commit touched (CI)
#   scripts/tidy.sh --all              every source the build compiles
# BUILD_DIR picks the build (default build/debug). Headers are checked through the files that
# include them. Exits non-zero when clang-tidy reports a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build/debug}
if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "no $BUILD/compile_commands.json: configure the build first" >&2
  exit 2
fi
files=()
case "${1:-}" in
  --since)
    [ $# -eq 2 ] || { echo "usage: $0 --since <revision>" >&2; exit 2; }
    mapfile -t files < <(git diff --name-only --diff-filter=d "$2" -- '*.cpp')
    ;;
  --last-commit)
    # A merge is compared with its first parent: what the merge brought in. A changed header is
    # checked through the source of the same name.
    if git rev-parse -q --verify HEAD~1 >/dev/null; then
      mapfile -t changed < <(git diff --name-only --diff-filter=d HEAD~1 HEAD -- '*.cpp' '*.h')
    else
      mapfile -t changed < <(git ls-files '*.cpp' '*.h')
    fi
    for f in "${changed[@]}"; do
      f=${f%.h}
      f=${f%.cpp}.cpp
      [ -f "$f" ] && files+=("$f")
    done
    mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)
    ;;
  --all)
    mapfile -t files < <(git ls-files '*.cpp')
    ;;
  *)
    files=("$@")
    ;;
esac
# The build's commands carry its precompiled header (GCC's, which clang cannot read, or clang's, which
# clang-tidy's own checks do not expect): clang-tidy gets them without it (the sources include what
# they use). A unity build (KORVEL_UNITY) compiles batch files that include the sources: each source
# gets its batch's command.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - "$BUILD/compile_commands.json" "$db/compile_commands.json" <<'PY'
import json, re, sys
commands = []
for c in json.load(open(sys.argv[1])):
    c["command"] = re.sub(
        r" -Xclang -include-pch -Xclang \S+| -Xclang -include -Xclang \S+cmake_pch\.hxx"
        r"| -include \S+cmake_pch\.hxx| -Winvalid-pch| -fpch-preprocess| -fpch-instantiate-templates",
        "", c["command"])
    if re.search(r"/Unity/unity_\d+_cx?x?\.cx?x?$", c["file"]):
        for source in re.findall(r'^#include "(.+)"$', open(c["file"]).read(), re.M):
            commands.append(dict(c, file=source, command=c["command"].replace(c["file"], source)))
    else:
        commands.append(c)
json.dump(commands, open(sys.argv[2], "w"))
PY
# Only the files the build compiles have a compile command.
compiled=()
for f in "${files[@]}"; do
  grep -q "\"file\": \"$PWD/$f\"" "$db/compile_commands.json" && compiled+=("$PWD/$f")
done
[ ${#compiled[@]} -gt 0 ] || exit 0
out="$db/tidy.log"
run-clang-tidy -quiet -p "$db" -j "${TIDY_JOBS:-$(nproc)}" "${compiled[@]}" 2>/dev/null | tee "$out" | grep -E 'warning:|error:' || true
if grep -qE 'warning:|error:' "$out"; then
  echo "clang-tidy: $(grep -cE 'warning:|error:' "$out") findings" >&2
  exit 1
fi
