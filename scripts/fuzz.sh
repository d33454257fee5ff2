#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: scripts/fuzz.sh BUILD_DIR [SECONDS]. Each target keeps
# its corpus under BUILD_DIR/fuzz-corpus/<target>, seeded with the shipped tables.
set -euo pipefail
build="$1"
seconds="${2:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
seed() { # target, data files...
  local dir="$build/fuzz-corpus/$1"; shift
  mkdir -p "$dir"
  for f in "$@"; do cp -f "$root/data/$f" "$dir/" 2>/dev/null || true; done
}
seed FuzzUpgrades Text/Upgrades.json
seed FuzzMissions Text/Task/taskTemplates.json Text/Task/storylineTasks.json Text/Task/repeatableTasks.json
seed FuzzChests Text/Chest.json
seed FuzzCatalogue Characters/data.json Text/CharacterThemes.json Text/Helm.json Text/HelmOrder.json Text/HelmetThemes.json
seed FuzzDailyWord Text/dailyword.json
# Real answers of railwild-service, captured once (see fuzz/FuzzServiceAnswers.cpp).
mkdir -p "$build/fuzz-corpus/FuzzServiceAnswers"
cp -f "$root"/fuzz/corpus/FuzzServiceAnswers/* "$build/fuzz-corpus/FuzzServiceAnswers/" 2>/dev/null || true
mkdir -p "$build/fuzz-corpus/FuzzSavePayload"
cp -f "$root"/tests/game/meta/save-fuzz-corpus/* "$build/fuzz-corpus/FuzzSavePayload/" 2>/dev/null || true
for target in "$build"/fuzz/Fuzz*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=0 "$build/fuzz-corpus/$name" \
    2> "$build/fuzz-$name.log" || { tail -50 "$build/fuzz-$name.log"; exit 1; }
done
