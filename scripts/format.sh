#!/usr/bin/env bash
# Formats C++ files in place with the root .clang-format: the files given, or every tracked source.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -eq 0 ] || clang-format -i --style=file "${files[@]}"
