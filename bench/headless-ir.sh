#!/usr/bin/env bash
# Instructions per steady headless frame, counted by callgrind: a figure a loaded machine does not
# disturb, for comparing builds where frames per second are noise.
#
#   bench/headless-ir.sh BUILD/railwild [SHORT] [LONG] [SEEDS...]
#
# For each seed it runs SHORT and LONG seconds of game time (default 20 and 80) under callgrind,
# with the autopilot and without it (then a script starts a run and --god keeps it going, as in
# headless-fps.sh), and prints (Ir(LONG) - Ir(SHORT)) / (frames(LONG) - frames(SHORT)): start-up
# and shutdown cancel out, what is left is the cost of a frame of running. Use a Release build.
# A pair takes about a minute per mode; two binaries are best measured side by side (two calls).
set -euo pipefail
bin=${1:?usage: $0 BUILD/railwild [SHORT] [LONG] [SEEDS...]}
short=${2:-20}
long=${3:-80}
[ $# -gt 3 ] && shift 3 || shift $#
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1)
command -v valgrind >/dev/null || {
    echo "valgrind is not installed" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0.1 start\n' >"$work/start.txt"

one() { # seed mode seconds -> "Ir frames"
    local seed=$1 mode=$2 seconds=$3 save
    save=$(mktemp -d -p "$work")
    local args=(--headless --seed "$seed" --seconds "$seconds" --save-dir "$save" --report "$save/r.json")
    if [ "$mode" = bot ]; then args+=(--bot); else args+=(--god --script "$work/start.txt"); fi
    valgrind --tool=callgrind --callgrind-out-file="$save/cg" "$bin" "${args[@]}" >/dev/null 2>&1
    local ir
    ir=$(awk '/^(summary|totals):/ {print $2; exit}' "$save/cg")
    python3 -c "import json, sys; print($ir, json.load(open(sys.argv[1]))['frames'])" "$save/r.json"
}

printf '%-5s %-6s %14s\n' seed mode "Ir/frame"
for seed in "${seeds[@]}"; do
    for mode in bot nobot; do
        read -r irA framesA < <(one "$seed" "$mode" "$short")
        read -r irB framesB < <(one "$seed" "$mode" "$long")
        printf '%-5s %-6s %14s\n' "$seed" "$mode" "$(python3 -c "print(round(($irB - $irA) / ($framesB - $framesA)))")"
    done
done
