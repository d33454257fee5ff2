#!/usr/bin/env bash
# A headless autopilot run of the arm64 build under qemu-user: it must end cleanly and write its
# report; prints the emulated frames per second after start-up beside the run's metres and deaths.
#
#   scripts/arm64-bot-run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [SECONDS]}
seconds=${2:-60}
qemu=$(command -v qemu-aarch64-static || command -v qemu-aarch64)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$(date +%s)
ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen "$qemu" "$build/railwild" \
  --headless --bot --seed 1 --seconds "$seconds" --save-dir "$out/save" --report "$out/r.json" \
  >"$out/log" 2>&1 || { tail -n 40 "$out/log"; echo "arm64 bot run: the game failed"; exit 1; }
wall=$(($(date +%s) - start))
python3 - "$out/r.json" "$seconds" "$wall" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
frames = r.get("frames", 0)
if frames <= 0:
    sys.exit("arm64 bot run: the report has no frames")
deaths = sum(1 for run in r.get("runs", []) if run.get("dieType", "None") != "None")
print(f"arm64 bot run: {sys.argv[2]} s of game time, {frames} frames in {sys.argv[3]} s wall, "
      f"{r.get('framesPerSecondAfterStartup', 0):.0f} frames/s after start-up, "
      f"{r.get('distanceMeters', 0):.0f} m, {deaths} deaths")
PY
