#!/usr/bin/env bash
# The performance budgets in one table (make perf):  scripts/perf.sh BUILD_DIR
#
# Every figure comes from the game's own report (headless and offscreen runs of BUILD_DIR/railwild)
# or from the Google Benchmarks (BUILD_DIR/bench/railwild_bench). Rendered runs use SDL's offscreen
# driver with Mesa's software GLES, so draw calls and start-up are those of a real GL context but no
# window manager. Prints one row per budget: figure, budget, pass or FAIL; exits 1 when a row fails.
# A benchmark, not a test: on a loaded machine the timings are pessimistic (see docs/performance.md).
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR}"
exe="$build/railwild"
bench="$build/bench/railwild_bench"
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -x "$exe" ] || { echo "perf: no executable at $exe" >&2; exit 2; }
[ -x "$bench" ] || { echo "perf: no benchmark binary at $bench" >&2; exit 2; }
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen
work="$(mktemp -d "${TMPDIR:-/tmp}/railwild-perf.XXXXXX")"
trap 'rm -rf "$work"' EXIT
printf '0.1 start\n' >"$work/start.txt"
# Long enough past the speed curve's 200 s ramp for a few thousand frames at top speed, and for the
# course to pass through every environment.
seconds="${PERF_SECONDS:-300}"

run() { # name args... : one run of the game with a fresh profile, its report in $work/name.json
    local name="$1"
    shift
    # The offscreen course's memory is also sampled from outside, to tell the GL driver's code from
    # the rest (scripts/peak-memory.py).
    local wrap=()
    [ "$name" = course ] && wrap=(python3 "$root/scripts/peak-memory.py" "$work/course-memory.json" --)
    if ! "${wrap[@]}" "$exe" --save-dir "$work/$name.save" --report "$work/$name.json" "$@" >"$work/$name.log" 2>&1; then
        echo "perf: the run '$name' failed:" >&2
        tail -20 "$work/$name.log" >&2
        exit 2
    fi
}

echo "perf: runs of $seconds s of game time; load $(uptime | sed 's/.*load average: //')" >&2
run god --headless --god --script "$work/start.txt" --seconds "$seconds"
run bot --headless --bot --seconds "$seconds"
run boot --headless --frames 10
run shown --screenshot "$work/shown.png" --size 90x160 --frames 10
run course --screenshot "$work/course.png" --size 90x160 --god --script "$work/start.txt" --seconds "$seconds"
screens=()
for f in "$root"/data/UI/Screens/*.json "$root"/data/UI/Popups/*.json; do
    s="$(basename "$f" .json)"
    screens+=("$s")
    run "screen-$s" --screenshot "$work/screen-$s.png" --size 90x160 --screen "$s" --frames 30
done
"$bench" --benchmark_min_time=0.2 --benchmark_format=json \
    --benchmark_filter='TrackLaying|AnimationAndAudio|FrameStep|LentCoins' >"$work/bench.json" 2>"$work/bench.log" ||
    { cat "$work/bench.log" >&2; exit 2; }

python3 - "$work" "${screens[@]}" <<'PY'
import json, os, sys
work, screens = sys.argv[1], sys.argv[2:]
def rep(name):
    with open(os.path.join(work, name + ".json")) as f:
        return json.load(f)
def get(r, *path, default=None):
    for p in path:
        if not isinstance(r, dict) or p not in r:
            return default
        r = r[p]
    return r
bench = json.load(open(os.path.join(work, "bench.json")))["benchmarks"]
def counter(prefix, key):
    vals = [b[key] for b in bench if b["name"].startswith(prefix) and key in b]
    return max(vals) if vals else None

rows = []  # (what, figure, unit, budget text, passed)
def row(what, value, unit, limit, at_most=True):
    if value is None:
        rows.append((what, "missing", unit, ("<= " if at_most else ">= ") + f"{limit:g}", False))
        return
    ok = value <= limit if at_most else value >= limit
    rows.append((what, f"{value:.3f}".rstrip("0").rstrip("."), unit, ("<= " if at_most else ">= ") + f"{limit:g}", ok))

god, bot, boot, shown, course = (rep(n) for n in ("god", "bot", "boot", "shown", "course"))
row("logic per frame at top speed, median", get(god, "logicMsPerFrameAtTopSpeed", "median"), "ms", 0.25)
row("logic per frame at top speed, p99", get(god, "logicMsPerFrameAtTopSpeed", "p99"), "ms", 1.0)
row("worst frame while laying pieces (bench)", counter("BM_TrackLayingTopSpeed", "worst_frame_ms"), "ms", 1.0)
for label, prefix in (("track laying", "BM_TrackLayingTopSpeed"), ("animation and audio", "BM_AnimationAndAudioFrame"),
                      ("busy scene frame", "BM_FrameStep"), ("coins in flight", "BM_FrameWith400LentCoins")):
    row(f"allocations per steady frame, {label} (bench)", counter(prefix, "allocs_per_frame"), "", 0)
envs = sorted(set(get(course, "environments", default=[])))
row("draw calls per frame, course through " + ("/".join(envs) or "no environment"), get(course, "drawCalls", "max"), "", 150)
for s in screens:
    row(f"draw calls per frame, screen {s}", get(rep("screen-" + s), "drawCalls", "max"), "", 150)
row("start-up to the menu, headless", get(boot, "startupMs"), "ms", 500)
row("start-up to the menu, offscreen GL", get(shown, "startupMs"), "ms", 1000)
row("peak resident memory, headless bot run", get(bot, "peakRssMb"), "MB", 150)
# The budget is a phone's, where the GL driver's code is the system's, loaded once and shared by
# every app; here it is Mesa's software rasteriser and LLVM (about 63 MB of clean file pages), so
# the row leaves those out and keeps everything else, the driver's copies of our buffers included.
memory = json.load(open(os.path.join(work, "course-memory.json")))
row("peak resident memory, offscreen GL course, without the GL driver's code", memory.get("withoutDriverCodeMb"),
    "MB", 150)
row("headless frames per second, no bot", get(god, "framesPerSecondAfterStartup"), "fps", 30000, at_most=False)
row("headless frames per second, bot", get(bot, "framesPerSecondAfterStartup"), "fps", 25000, at_most=False)

w = max(len(r[0]) for r in rows)
print(f"{'budget':<{w}}  {'figure':>10} {'unit':<4} {'limit':>10}  result")
for what, fig, unit, lim, ok in rows:
    print(f"{what:<{w}}  {fig:>10} {unit:<4} {lim:>10}  {'pass' if ok else 'FAIL'}")
failed = sum(1 for r in rows if not r[4])
print(f"{len(rows) - failed} within budget, {failed} over")
print(f"offscreen GL course, whole process: {get(course, 'peakRssMb')} MB peak (getrusage), of which the GL "
      f"driver's code {memory.get('driverCodeMb')} MB at most ({memory.get('samples')} samples)")
sys.exit(1 if failed else 0)
PY
