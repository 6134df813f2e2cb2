#!/usr/bin/env bash
# Counts logic-message parameters still addressed by a literal slot number (param[3], Param(msg, 5)),
# in the product and in the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='param\[[0-9]+\]|\bParam\([^,()]+, *[0-9]+\)'
count() {
  git ls-files -- "$@" | grep -E '\.(cpp|h)$' | xargs -r grep -ohE "$pattern" | wc -l
}
echo "product: $(count . ':!tests')"
echo "tests:   $(count tests)"
