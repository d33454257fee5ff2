#!/usr/bin/env bash
# Fails on any #include against the allowed direction between layers and rooms, naming the file,
# the line and the edge. The allowed edges are written down here and nowhere else:
#   - engine never includes game or app; game never includes app (app, tests, bench and fuzz may
#     include anything);
#   - inside a layer, a room (a folder under engine/ or game/) may include itself and the rooms its
#     entry lists below. A room without an entry fails until it is given one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    # Engine modules. core and sequence are one layer split in two (behaviours own sequences); core
    # does not include assets, render and platform do not include each other.
    [engine/core]="sequence"
    [engine/sequence]="core"
    [engine/assets]="core sequence"
    [engine/anim]="core sequence assets"
    [engine/audio]="core sequence assets"
    [engine/physics]="core sequence assets"
    [engine/render]="core sequence assets"
    [engine/platform]="core sequence assets"
    # The window, GL context and frame presentation join platform and render; neither of those
    # two includes the other.
    [engine/display]="core sequence assets platform render"
    [engine/ui]="core sequence assets platform render display"
    # Game rooms. common is what several rooms share; startup loads every table and the catalogue.
    [game/common]=""
    [game/meta]="common"
    [game/powerups]="common meta track"
    [game/track]="common"
    [game/run]="common track"
    [game/content]="common meta powerups run track"
    [game/startup]="common content meta powerups"
)

# Known faults being mended elsewhere: "file -> room" pairs that are let through for now. Each
# must go as soon as its fix lands (the check says when an exception is no longer needed).
exceptions=(
)

bad=0
declare -A used=()
while IFS= read -r file; do
    top=${file%%/*}
    rest=${file#*/}
    room="$top/${rest%%/*}"
    [ "$top/$rest" = "$file" ] && [ "${rest%%/*}" = "$rest" ] && room="$top" # a file directly under game/
    lineno=0
    while IFS= read -r line; do
        lineno=$((lineno + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"((engine|game|app)/([A-Za-z0-9_]+)/?[^\"]*)\" ]] || continue
        target_top=${BASH_REMATCH[2]}
        target="$target_top/${BASH_REMATCH[3]}"
        [[ ${BASH_REMATCH[1]} == */* ]] || continue
        ok=1
        if [ "$top" = engine ] && [ "$target_top" != engine ]; then
            ok=0
        elif [ "$top" = game ] && [ "$target_top" = app ]; then
            ok=0
        elif [ "$target_top" = "$top" ] && [ "$target" != "$room" ] && [ "$room" != "$top" ]; then
            if [ -z "${allowed[$room]+x}" ]; then
                echo "check-includes: $file: room $room has no entry in scripts/check-includes.sh"
                bad=1
                continue 2
            fi
            ok=0
            for r in ${allowed[$room]}; do
                [ "$target" = "$top/$r" ] && ok=1
            done
        fi
        if [ $ok -eq 0 ]; then
            for e in "${exceptions[@]}"; do
                if [ "$e" = "$file -> $target" ]; then
                    ok=1
                    used[$e]=1
                fi
            done
        fi
        if [ $ok -eq 0 ]; then
            echo "check-includes: $file:$lineno: $room must not include $target (${BASH_REMATCH[1]})"
            bad=1
        fi
    done <"$file"
done < <(git ls-files 'engine/*.cpp' 'engine/*.h' 'game/*.cpp' 'game/*.h')

for e in "${exceptions[@]}"; do
    if [ -z "${used[$e]+x}" ]; then
        echo "check-includes: the exception \"$e\" is no longer needed; remove it"
        bad=1
    fi
done
if [ $bad -ne 0 ]; then exit 1; fi
echo "check-includes: every include follows the allowed direction"
