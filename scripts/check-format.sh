#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what .clang-format makes of it, naming the files.
# The files are checked in parallel: one clang-format after another was minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
count=$(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' | wc -l)
bad=$(git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' |
  xargs -0 -P "$(nproc)" -n 16 sh -c 'for f; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' _ |
  sort)
if [ -n "$bad" ]; then
  printf 'check-format: not formatted (run clang-format -i): %s\n' $bad
  exit 1
fi
echo "check-format: $count files formatted"
