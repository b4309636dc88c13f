#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) on every translation unit of
# the tree that a build folder compiles, in parallel; fails on any finding.
# Usage: tools/clang-tidy.sh <build folder> [jobs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: tools/clang-tidy.sh <build folder> [jobs]}"
jobs="${2:-$(nproc)}"
# The build's flags are gcc's: clang-tidy's clang skips the ones it lacks.
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  "$root/(engine|game|tests|fuzz|bench|tools)/" > "$build/clang-tidy.log" 2>&1 || {
  grep -E "(error|warning): " "$build/clang-tidy.log" | sort -u
  echo "clang-tidy found the above (full log: $build/clang-tidy.log)"
  exit 1
}
echo "clang-tidy: no findings"
