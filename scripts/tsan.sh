#!/usr/bin/env bash
# The ThreadSanitizer pass (make tsan): every place where our threads meet, run on the TSan build.
#   scripts/tsan.sh BUILD_DIR [SEEDS] [SECONDS] [JOBS]
# 1. SEEDS headless autopilot runs of SECONDS of game time (sounds made on workers, piece models
#    on helpers, icons painted on a worker, all while the scenes load), one with the loopback mix;
# 2. an offscreen start with a screenshot (the piece models uploaded to the software GL driver as
#    they are built), and a windowed one on SDL's offscreen video driver with an audio device open;
# 3. the service under concurrent requests of every kind, then SIGTERM (request threads, the group
#    commit, the checkpointer, the listener and the signal-waiting main thread);
# 4. the ctest suite.
# A step fails when it exits non-zero or TSan reports anything; tests/tsan.supp names the only
# library whose reports are set aside. Logs of failed steps are kept.
set -uo pipefail
build="$1"
seeds="${2:-6}"
seconds="${3:-20}"
jobs="${4:-4}"
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="$build/railwild"
service="$build/service/railwild-service"
[ -x "$exe" ] || { echo "tsan: no executable at $exe" >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/railwild-tsan.XXXXXX")"
export ALSOFT_DRIVERS=null
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:second_deadlock_stack=1:history_size=4"
failed=0

# A log is clean when TSan wrote no report into it.
clean() { ! grep -q 'WARNING: ThreadSanitizer' "$1"; }
verdict() { # name log exit-status
  if [ "$3" -eq 0 ] && clean "$2"; then
    echo "tsan: $1 passed"
  else
    echo "tsan: $1 FAILED (exit $3, $(grep -c 'WARNING: ThreadSanitizer' "$2") reports); log: $2"
    failed=$((failed + 1))
  fi
}

headless() { # seed [extra args]
  local seed="$1" dir="$work/seed-$1"
  shift
  mkdir -p "$dir"
  "$exe" --headless --bot --seconds "$seconds" --seed "$seed" --save-dir "$dir/save" \
    --report "$dir/report.json" "$@" >"$dir/log" 2>&1
  local rc=$?
  [ -s "$dir/report.json" ] || [ "$rc" -ne 0 ] || rc=1
  echo "$rc" >"$dir/rc"
}
export -f headless
export exe seconds work

started=$(date +%s)
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'headless {}'
for s in $(seq 1 "$seeds"); do
  verdict "headless seed $s" "$work/seed-$s/log" "$(cat "$work/seed-$s/rc")"
done
mix=$((seeds + 1))
headless "$mix" --audio-out "$work/mix.wav"
verdict "headless seed $mix with the loopback mix" "$work/seed-$mix/log" "$(cat "$work/seed-$mix/rc")"

SDL_VIDEODRIVER=offscreen "$exe" --bot --seconds 10 --seed 3 --save-dir "$work/offscreen-save" \
  --screenshot "$work/offscreen.png" >"$work/offscreen.log" 2>&1
rc=$?
[ -s "$work/offscreen.png" ] || [ "$rc" -ne 0 ] || rc=1
verdict "offscreen start" "$work/offscreen.log" "$rc"

# The windowed path on SDL's offscreen video driver: the audio device is open (OpenAL's null
# device, with its mixer thread) and the bot plays until SDL turns a SIGTERM into a quit (not a
# SIGINT: a script's background jobs start with it ignored, and SDL leaves it so).
SDL_VIDEODRIVER=offscreen "$exe" --bot --save-dir "$work/windowed-save" >"$work/windowed.log" 2>&1 &
gpid=$!
sleep 30
kill -TERM "$gpid" 2>/dev/null
wait "$gpid"
verdict "windowed start (offscreen video, null audio device)" "$work/windowed.log" "$?"

if [ -x "$service" ] && command -v curl >/dev/null; then
  slog="$work/service.log"
  "$service" --db "$work/service.sqlite" --port 0 --data-dir "$root/data" --threads 16 --rate 0 \
    >"$slog" 2>&1 &
  spid=$!
  port=""
  for _ in $(seq 1 300); do
    port=$(grep -oE 'listening on http://127.0.0.1:[0-9]+' "$slog" | grep -oE '[0-9]+$')
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -n "$port" ]; then
    appid=$(grep -oE '"appId": *"[^"]*"' "$root/data/Settings/Game.json" | sed 's/.*"\([^"]*\)"$/\1/')
    week="$(date -u +%Y)$((10#$(date -u +%V)))"
    request() { # n
      local u="http://127.0.0.1:$port/v1" uid="tsan-device-$(( $1 % 40 ))"
      local info="{\"c\":\"NOTSET\",\"w\":\"$week\",\"g\":0,\"s\":0,\"b\":0,\"nick\":\"Tsan $1\"}"
      curl -s -m 20 "$u/Register" --data-urlencode "uid=$uid" --data-urlencode "appid=$appid" \
        --data-urlencode "info=$info" -o /dev/null
      curl -s -m 20 "$u/PushScore" --data-urlencode "uid=$uid" --data-urlencode "appid=$appid" \
        -d tag=Highscores -d "score=$(( $1 * 37 % 100000 ))" -d "week=$week" -o /dev/null
      curl -s -m 20 "$u/PullList" --data-urlencode "uid=$uid" --data-urlencode "appid=$appid" \
        -d tag=Highscores -d start=0 -d end=20 -d "week=$week" -o /dev/null
      curl -s -m 20 "$u/UpdateUserName" --data-urlencode "uuid=$uid" --data-urlencode "appid=$appid" \
        -d "nick=Renamed$1" -o /dev/null
      curl -s -m 20 "$u/GetServerTime" -o /dev/null
      curl -s -m 20 "http://127.0.0.1:$port/qz_dailyquests2.php" -d key=x -o /dev/null
    }
    export -f request
    export port appid week
    seq 1 400 | xargs -P 16 -I{} bash -c 'request {}'
    kill -TERM "$spid"
  else
    kill -KILL "$spid"
  fi
  wait "$spid"
  rc=$?
  [ -n "$port" ] || rc=1
  verdict "service under load" "$slog" "$rc"
else
  echo "tsan: service skipped (not built, or no curl)"
fi

(cd "$build" && SDL_VIDEODRIVER=offscreen ctest -j "$jobs" --timeout 1800 --output-on-failure) \
  >"$work/ctest.log" 2>&1
rc=$?
tail -3 "$work/ctest.log" | sed 's/^/  /'
verdict "ctest" "$work/ctest.log" "$rc"

echo "tsan: $failed failed ($(( $(date +%s) - started ))s)"
if [ "$failed" -gt 0 ]; then
  exit 1
fi
rm -rf "$work"
