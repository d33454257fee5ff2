#!/usr/bin/env bash
# Runs every fuzz target: scripts/fuzz.sh BUILD_DIR [SECONDS]. Each target is one process, at most
# FUZZ_JOBS (default 8) at a time; each stops after SECONDS (default 60) or, with FUZZ_RUNS=N, after
# N executions. Prints each target's executions and fails on any crash, leak or timeout, leaving the
# reproducer in BUILD_DIR/fuzz-artifacts and the log in BUILD_DIR/fuzz-<target>.log.
#
# Corpora live under BUILD_DIR/fuzz-corpus/<target>, seeded from the shipped data and the small
# minimised corpora in fuzz/corpus. With FUZZ_MERGE=1 the grown corpora's inputs under
# FUZZ_KEEP_BYTES (default 4096) are merged back into fuzz/corpus (-merge=1 keeps only those that
# add coverage).
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
runs="${FUZZ_RUNS:-}"
jobs="${FUZZ_JOBS:-8}"
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$build/fuzz-corpus"
seed() { # target, data files...
  local dir="$corpus/$1"; shift
  mkdir -p "$dir"
  for f in "$@"; do cp -f "$root/data/$f" "$dir/" 2>/dev/null || true; done
}
seed FuzzUpgrades Text/Upgrades.json
seed FuzzMissions Text/Task/taskTemplates.json Text/Task/storylineTasks.json Text/Task/repeatableTasks.json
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
[ -n "$runs" ] && limit=(-runs="$runs")
run_one() { # target path
  local target="$1" name
  name="$(basename "$target")"
  local log="$build/fuzz-$name.log"
  local status=0
  "$target" "${limit[@]}" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$corpus/$name" 2> "$log" || status=$?
  local execs
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  local secs
  secs="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    printf 'fuzz: %-22s %12s executions in %ss, 0 crashes\n' "$name" "${execs:-?}" "${secs:-?}"
  else
    printf 'fuzz: %-22s FAILED (exit %s) after %s executions; see %s\n' "$name" "$status" "${execs:-?}" "$log"
    grep -m1 -A30 'ERROR\|deadly\|Timeout\|out-of-memory' "$log" | head -40
    return 1
  fi
}
export -f run_one
export build corpus artifacts
targets=()
for target in "$build"/fuzz/Fuzz*; do
  [ -x "$target" ] && targets+=("$target")
done
echo "fuzz: ${#targets[@]} targets, ${jobs} at a time, ${runs:+$runs executions}${runs:-${seconds}s} each"
failed=0
# xargs runs each in its own shell, so the limit goes through the environment. FUZZ_MERGE_ONLY=1
# keeps the corpora of an earlier run without running again.
if [ "${FUZZ_MERGE_ONLY:-0}" != 1 ]; then
  printf '%s\n' "${targets[@]}" |
    LIMIT="${limit[*]}" xargs -P "$jobs" -I{} bash -c 'limit=($LIMIT); run_one "$1"' _ {} || failed=1
fi

if [ "${FUZZ_MERGE:-0}" = 1 ] || [ "${FUZZ_MERGE_ONLY:-0}" = 1 ]; then
  # The kept corpus starts from the repository's own inputs and the seeds; -merge=1 adds only the
  # grown inputs that reach something they do not. Seeds made from data/ are made again each run,
  # so they are not kept twice.
  for target in "${targets[@]}"; do
    name="$(basename "$target")"
    fresh="$build/fuzz-merge/$name"
    seeds="$build/fuzz-merge/$name.seeds"
    rm -rf "$fresh" "$seeds"
    mkdir -p "$fresh" "$seeds"
    cp -f "$root/fuzz/corpus/$name/"* "$fresh/" 2>/dev/null || true
    for f in "$corpus/$name"/*; do
      # libFuzzer names what it finds by its SHA-1; any other name is a seed.
      base="$(basename "$f")"
      [[ "$base" =~ ^[0-9a-f]{40}$ || -e "$fresh/$base" ]] || { cp "$f" "$seeds/"; cp "$f" "$fresh/"; }
    done
    # Only small inputs are offered, so the repository's corpora stay small: a mutated copy of a
    # 30 KB table adds little that a short one does not reach.
    small="$build/fuzz-merge/$name.small"
    rm -rf "$small"
    mkdir -p "$small"
    find "$corpus/$name" -maxdepth 1 -type f -size -"${FUZZ_KEEP_BYTES:-4096}"c -exec cp {} "$small/" \;
    # Edges only (-use_counters=0): counting how often each edge runs keeps ten times the inputs.
    "$target" -merge=1 -use_counters=0 -max_len=65536 "$fresh" "$small" > "$build/fuzz-merge-$name.log" 2>&1
    for f in "$seeds"/*; do [ -e "$f" ] && rm -f "$fresh/$(basename "$f")"; done
    mkdir -p "$root/fuzz/corpus/$name"
    cp -f "$fresh"/* "$root/fuzz/corpus/$name/" 2>/dev/null || true
    echo "fuzz: fuzz/corpus/$name holds $(ls "$root/fuzz/corpus/$name" | wc -l) inputs," \
      "$(($(cat "$root/fuzz/corpus/$name"/* | wc -c) / 1024)) KB"
  done
fi
exit "$failed"
