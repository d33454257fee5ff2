#!/usr/bin/env bash
# Many headless autopilot runs, several at a time, each with its own seed and save folder:
#   scripts/soak.sh EXE RUNS [SECONDS] [PARALLEL] [FIRST_SEED]
# Meant for the sanitizer build (make soak): a run fails when it exits non-zero, writes no report,
# or a sanitizer or leak check prints anything. Prints "N passed, M failed" and the seed of each
# failure; the logs of failed runs are kept. A run still going after SOAK_DEADLINE seconds of wall
# time (default 600; a 60 s run takes a few seconds) is killed and fails as a hang.
set -uo pipefail
exe="$1"
runs="$2"
seconds="${3:-60}"
parallel="${4:-$(nproc)}"
first="${5:-1}"
deadline="${SOAK_DEADLINE:-600}"
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -x "$exe" ] || { echo "soak: no executable at $exe" >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/railwild-soak.XXXXXX")"
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=23"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

one() { # seed
  local seed="$1" dir="$work/$1"
  mkdir -p "$dir"
  if timeout -k 5 "$deadline" "$exe" --headless --bot --seconds "$seconds" --seed "$seed" --save-dir "$dir/save" \
       --report "$dir/report.json" >"$dir/log" 2>&1 &&
     [ -s "$dir/report.json" ] &&
     ! grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$dir/log"; then
    rm -rf "$dir"
    echo "pass $seed"
  else
    local code=$?
    [ "$code" -eq 124 ] || [ "$code" -eq 137 ] && echo "soak: killed after ${deadline}s of wall time (hung)" >>"$dir/log"
    echo "fail $seed"
  fi
}
export -f one
export exe seconds work deadline

started=$(date +%s)
results="$work/results"
seq "$first" $((first + runs - 1)) | xargs -P "$parallel" -I{} bash -c 'one {}' >"$results"
passed=$(grep -c '^pass' "$results" || true)
failed=$(grep -c '^fail' "$results" || true)
echo "soak: $passed passed, $failed failed ($runs runs of ${seconds}s, $parallel at a time, $(( $(date +%s) - started ))s)"
if [ "$failed" -gt 0 ]; then
  for s in $(grep '^fail' "$results" | cut -d' ' -f2 | sort -n); do
    echo "soak: seed $s failed; log: $work/$s/log"
    tail -5 "$work/$s/log" | sed 's/^/  /'
  done
  exit 1
fi
rm -rf "$work"
