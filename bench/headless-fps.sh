#!/usr/bin/env bash
# Headless simulation speed and autopilot survival, for one build or two side by side.
#
#   bench/headless-fps.sh BUILD/railwild [OTHER/railwild] [SECONDS] [SEEDS...]
#
# For each seed it runs SECONDS of game time twice, with the autopilot and without it (then a run
# is started by a script and --god keeps it going, so the figure is of a run, not of the menu),
# and prints the frames per second after start-up (the report's framesPerSecondAfterStartup), the
# metres run and the deaths of the bot run. With two binaries the runs alternate, so a machine
# shared with other work loads both alike: compare the ratio, not the absolute figures. Each
# figure is the best of REPEAT runs (default 3): on a loaded machine the best is the least
# disturbed. Runs are deterministic, so the metres and deaths are the same in every repeat.
set -euo pipefail
a=${1:?usage: $0 BUILD/railwild [OTHER/railwild] [SECONDS] [SEEDS...]}
shift
b=""
if [ $# -gt 0 ] && [ -x "$1" ]; then b=$1; shift; fi
seconds=${1:-300}
[ $# -gt 0 ] && shift
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1 2 3)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0.1 start\n' >"$work/start.txt"

repeat=${REPEAT:-3}
best() { # binary seed mode -> the best of $repeat runs
    local i line top="" fps
    for ((i = 0; i < repeat; i++)); do
        line=$(one "$@")
        fps=${line%% *}
        if [ -z "$top" ] || python3 -c "import sys; sys.exit(0 if $fps > ${top%% *} else 1)"; then top=$line; fi
    done
    echo "$top"
}

one() { # binary seed mode -> "fps metres deaths"
    local bin=$1 seed=$2 mode=$3 save
    save=$(mktemp -d -p "$work")
    local args=(--headless --seed "$seed" --seconds "$seconds" --save-dir "$save" --report "$save/r.json")
    if [ "$mode" = bot ]; then args+=(--bot); else args+=(--god --script "$work/start.txt"); fi
    "$bin" "${args[@]}" >/dev/null 2>&1
    python3 - "$save/r.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
deaths = sum(1 for run in r.get("runs", []) if run.get("dieType", "None") != "None")
print(r.get("framesPerSecondAfterStartup", 0), round(r.get("distanceMeters", 0)), deaths)
PY
}

echo "load: $(uptime | sed 's/.*load average: //')"
printf '%-5s %-5s %12s %9s %7s' seed mode "fps(A)" "m(A)" "dead(A)"
[ -n "$b" ] && printf ' %12s %9s %7s %7s' "fps(B)" "m(B)" "dead(B)" "B/A"
echo
for seed in "${seeds[@]}"; do
    for mode in bot nobot; do
        read -r fa ma da < <(best "$a" "$seed" "$mode")
        printf '%-5s %-5s %12s %9s %7s' "$seed" "$mode" "$fa" "$ma" "$da"
        if [ -n "$b" ]; then
            read -r fb mb db < <(best "$b" "$seed" "$mode")
            printf ' %12s %9s %7s %7.2f' "$fb" "$mb" "$db" "$(python3 -c "print($fb/$fa if $fa else 0)")"
        fi
        echo
    done
done
echo "load: $(uptime | sed 's/.*load average: //')"
