#!/usr/bin/env bash
# End-to-end check of the built executable: a headless run must exit 0 and write its report,
# and the benchmark binary must start.
set -euo pipefail
build="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Deadlines, so that a hang fails here at once instead of holding the whole test run.
timeout -k 5 120 "$build/railwild" --headless --frames 600 --report "$out/r.json" --save-dir "$out/save" >"$out/log" 2>&1 \
  || { cat "$out/log"; echo "smoke: headless run failed"; exit 1; }
grep -q '"frames": 600' "$out/r.json" || { cat "$out/r.json"; echo "smoke: report lacks frames"; exit 1; }
if [ -x "$build/bench/railwild_bench" ]; then
  timeout -k 5 300 "$build/bench/railwild_bench" --benchmark_min_time=0.01 >"$out/bench" 2>&1 \
    || { cat "$out/bench"; echo "smoke: benchmark failed"; exit 1; }
fi
echo "smoke: headless run and benchmark start-up are fine"
