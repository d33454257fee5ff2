#!/usr/bin/env bash
# Runs every fuzz target: scripts/fuzz.sh BUILD_DIR [SECONDS]. Each target is one process, at most
# FUZZ_JOBS (default 8) at a time; each stops after SECONDS (default 60) or, with FUZZ_RUNS=N, after
# N executions (and, with FUZZ_MAX_SECONDS=S as well, after S seconds at most). Prints each target's executions, wall seconds and rate, and fails on any crash, leak
# or timeout, leaving the reproducer in BUILD_DIR/fuzz-artifacts and the log in
# BUILD_DIR/fuzz-<target>.log.
#
# FUZZ_WORKERS="FuzzSavePayload=3 FuzzMissions=2" runs those targets as N plain libFuzzer processes
# on one corpus directory (each re-reads it, so they share what they find), whose executions are
# counted together against FUZZ_RUNS. Such a target takes N cores, not one. (libFuzzer's own
# -fork=N was slower: its jobs restart, re-run their share of the corpus and merge after each.)
#
# FUZZ_TARGETS="FuzzPieces FuzzScript" runs only those targets (default: every one built).
#
# Workers of one target read each other's finds every FUZZ_RELOAD seconds (default 30; a lone
# process never re-reads its own directory). libFuzzer's own default is every second, and each
# re-read looks at every file of the corpus: with eight workers on a corpus of 20,000 files that was
# a fifth of their time, and it grows with the corpus.
#
# FUZZ_TIMEOUT (default 10) is the seconds one input may take before it counts as a hang. No real
# input takes more than a few tens of milliseconds; on a machine short of memory a stall of all
# processes at once made every target report a false hang within two minutes of each other, so a
# long pass on a shared machine wants 60.
# The clock is the wall's: a fuzzer stopped (SIGSTOP) for longer than that reports its input as a
# hang when it is continued, so a pass cannot be paused, only ended and started again.
#
# Corpora live under BUILD_DIR/fuzz-corpus/<target>, seeded from the shipped data (one table entry
# or one piece a seed, fuzz/seeds.py) and the small minimised corpora in fuzz/corpus. With
# FUZZ_MERGE=1 the grown corpora's inputs under FUZZ_KEEP_BYTES (default 4096) and the old
# fuzz/corpus are merged into a fresh fuzz/corpus (-merge=1 keeps only inputs that add coverage);
# the hand-named inputs there (captured answers, reproducers of fixed faults) are always kept.
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
runs="${FUZZ_RUNS:-}"
jobs="${FUZZ_JOBS:-8}"
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$build/fuzz-corpus"

# The longest input each target is given, fitted to its format: a few table entries, a few pieces,
# a whole saved profile, a few requests on one connection. A longer input mostly costs time: the
# parsers read it in one pass, and what an entry can hold fits in one entry.
max_len() {
  case "$1" in
    FuzzChests | FuzzDailyWord) echo 1024 ;;
    FuzzUpgrades | FuzzMissions | FuzzCatalogue | FuzzScript | FuzzServiceAnswers) echo 2048 ;;
    *) echo 4096 ;; # FuzzPieces, FuzzSavePayload, FuzzServiceRequests
  esac
}
workers_of() {
  local pair
  for pair in ${FUZZ_WORKERS:-}; do
    [ "${pair%%=*}" = "$1" ] && { echo "${pair#*=}"; return; }
  done
  echo 1
}

seed() { # target, [--rows], data files...
  local dir="$corpus/$1" rows=()
  shift
  [ "${1:-}" = --rows ] && { rows=(--rows); shift; }
  mkdir -p "$dir"
  (cd "$root/data" && python3 "$root/fuzz/seeds.py" "${rows[@]}" "$dir" "$@")
}
seed FuzzUpgrades Text/Upgrades.json
# A mission set is three missions read as one, so sets stay whole.
seed FuzzMissions --rows Text/Task/taskTemplates.json Text/Task/storylineTasks.json Text/Task/repeatableTasks.json
seed FuzzChests Text/Chest.json
seed FuzzCatalogue Characters/data.json Text/CharacterThemes.json Text/Helm.json Text/HelmOrder.json Text/HelmetThemes.json
seed FuzzDailyWord Text/dailyword.json
# One piece a seed: a whole file of thirty pieces makes every execution thirty times slower.
mkdir -p "$corpus/FuzzPieces"
for f in "$root"/data/Pieces/*.txt; do
  awk -v out="$corpus/FuzzPieces/$(basename "$f" .txt)" \
    '/^piece /{n++} n{print > (out "-" n ".txt")}' "$f"
done
# Real answers of railwild-service (fuzz/FuzzServiceAnswers.cpp), the save tests' payloads, and
# the minimised corpora of the other targets.
for dir in "$root"/fuzz/corpus/*/; do
  name="$(basename "$dir")"
  mkdir -p "$corpus/$name"
  cp -f "$dir"* "$corpus/$name/" 2>/dev/null || true
done
mkdir -p "$corpus/FuzzSavePayload"
cp -f "$root"/tests/game/meta/save-fuzz-corpus/* "$corpus/FuzzSavePayload/" 2>/dev/null || true

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
limit=(-max_total_time="$seconds")
[ -n "$runs" ] && limit=(-runs="$runs" ${FUZZ_MAX_SECONDS:+-max_total_time=$FUZZ_MAX_SECONDS})
run_one() { # target path
  local target="$1" name
  name="$(basename "$target")"
  local log="$build/fuzz-$name.log" workers
  workers="$(workers_of "$name")"
  # With several workers each runs its share of FUZZ_RUNS; a time limit holds for each.
  local lim=("${limit[@]}")
  [ -n "$runs" ] && lim=(-runs=$(((runs + workers - 1) / workers)) "${limit[@]:1}")
  local start end pids=() w wlog
  rm -f "$build/fuzz-$name".[0-9]*.log
  start="$(date +%s)"
  local reload=0
  [ "$workers" -gt 1 ] && reload="${FUZZ_RELOAD:-30}"
  for ((w = 1; w <= workers; w++)); do
    wlog="$log"
    [ "$w" -gt 1 ] && wlog="$build/fuzz-$name.$w.log"
    "$target" "${lim[@]}" -max_len="$(max_len "$name")" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -reload="$reload" \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$corpus/$name" 2> "$wlog" &
    pids+=($!)
  done
  local status=0 code
  for w in "${pids[@]}"; do
    code=0
    wait "$w" || code=$?
    [ "$code" -ne 0 ] && status="$code"
  done
  end="$(date +%s)"
  local execs=0 n secs=$((end - start))
  for wlog in "$log" "$build/fuzz-$name".[0-9]*.log; do
    [ -e "$wlog" ] || continue
    n="$(sed -n 's/^stat::number_of_executed_units: *//p' "$wlog" | tail -1)"
    execs=$((execs + ${n:-0}))
  done
  local rate=$((execs / (secs > 0 ? secs : 1))) how=""
  [ "$workers" -gt 1 ] && how=" ($workers workers)"
  if [ "$status" -eq 0 ]; then
    printf 'fuzz: %-22s %12s executions in %ss, %s/s%s, 0 crashes\n' "$name" "$execs" "$secs" "$rate" "$how"
  else
    printf 'fuzz: %-22s FAILED (exit %s) after %s executions; see %s\n' "$name" "$status" "$execs" "$log"
    grep -h -m1 -A30 'ERROR\|deadly\|Timeout\|out-of-memory' "$log" "$build/fuzz-$name".[0-9]*.log 2>/dev/null |
      head -40
    return 1
  fi
}
export -f run_one max_len workers_of
export build corpus artifacts runs FUZZ_WORKERS
targets=()
for target in "$build"/fuzz/Fuzz*; do
  [ -x "$target" ] || continue
  [ -z "${FUZZ_TARGETS:-}" ] || [[ " $FUZZ_TARGETS " == *" $(basename "$target") "* ]] && targets+=("$target")
done
[ "${#targets[@]}" -gt 0 ] || { echo "fuzz: no target built matches FUZZ_TARGETS=\"${FUZZ_TARGETS:-}\"" >&2; exit 2; }
if [ -n "$runs" ]; then
  each="$runs executions${FUZZ_MAX_SECONDS:+ (at most ${FUZZ_MAX_SECONDS}s)}"
else
  each="${seconds}s"
fi
echo "fuzz: ${#targets[@]} targets, ${jobs} at a time, $each each${FUZZ_WORKERS:+, workers: $FUZZ_WORKERS}"
failed=0
# xargs runs each in its own shell, so the limit goes through the environment. FUZZ_MERGE_ONLY=1
# keeps the corpora of an earlier run without running again.
if [ "${FUZZ_MERGE_ONLY:-0}" != 1 ]; then
  printf '%s\n' "${targets[@]}" |
    LIMIT="${limit[*]}" xargs -P "$jobs" -I{} bash -c 'limit=($LIMIT); run_one "$1"' _ {} || failed=1
fi

merge_one() { # target path
  # The kept corpus starts afresh from the repository's hand-named inputs and the seeds; -merge=1
  # adds only the grown inputs and the old kept ones that reach something those do not. Seeds made
  # from data/ are made again each run, so they are not kept twice.
  local target="$1" name
  name="$(basename "$target")"
  local fresh="$build/fuzz-merge/$name" seeds="$build/fuzz-merge/$name.seeds" f base
  rm -rf "$fresh" "$seeds"
  mkdir -p "$fresh" "$seeds"
  # Names are cut with parameter expansion: a grown corpus holds tens of thousands of files, and a
  # basename process for each took minutes.
  for f in "$root/fuzz/corpus/$name/"*; do
    [ -e "$f" ] && ! [[ "${f##*/}" =~ ^[0-9a-f]{40}$ ]] && cp -f "$f" "$fresh/"
  done
  for f in "$corpus/$name"/*; do
    # libFuzzer names what it finds by its SHA-1; any other name is a seed.
    base="${f##*/}"
    [[ "$base" =~ ^[0-9a-f]{40}$ || -e "$fresh/$base" ]] || { cp "$f" "$seeds/"; cp "$f" "$fresh/"; }
  done
  # Only small inputs are offered, so the repository's corpora stay small: a mutated copy of a
  # 30 KB table adds little that a short one does not reach.
  local small="$build/fuzz-merge/$name.small"
  rm -rf "$small"
  mkdir -p "$small"
  find "$corpus/$name" "$root/fuzz/corpus/$name" -maxdepth 1 -type f -regextype egrep \
    -regex '.*/[0-9a-f]{40}' -size -"${FUZZ_KEEP_BYTES:-4096}"c -exec cp -f -t "$small/" {} +
  # Edges only (-use_counters=0): counting how often each edge runs keeps ten times the inputs.
  "$target" -merge=1 -use_counters=0 -max_len="$(max_len "$name")" "$fresh" "$small" \
    > "$build/fuzz-merge-$name.log" 2>&1
  for f in "$seeds"/*; do [ -e "$f" ] && rm -f "$fresh/${f##*/}"; done
  rm -rf "$root/fuzz/corpus/$name"
  mkdir -p "$root/fuzz/corpus/$name"
  cp -f "$fresh"/* "$root/fuzz/corpus/$name/" 2>/dev/null || true
  echo "fuzz: fuzz/corpus/$name holds $(ls "$root/fuzz/corpus/$name" | wc -l) inputs," \
    "$(($(cat "$root/fuzz/corpus/$name"/* | wc -c) / 1024)) KB"
}
if [ "${FUZZ_MERGE:-0}" = 1 ] || [ "${FUZZ_MERGE_ONLY:-0}" = 1 ]; then
  export -f merge_one
  export root
  printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'merge_one "$1"' _ {}
fi
exit "$failed"
