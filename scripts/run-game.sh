#!/usr/bin/env bash
# Starts the game in a window where there is a display, otherwise the headless demo. The
# leaderboard service runs beside it on a free local port, its database in the save directory,
# and is stopped when the game exits (the game plays on without it if it cannot start).
set -euo pipefail
exe="$1"; shift || true

save_dir="${RAILWILD_SAVE_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/railwild}"
prev=""
for a in "$@"; do
  [ "$prev" = "--save-dir" ] && save_dir="$a"
  prev="$a"
done

service="$(dirname "$exe")/service/railwild-service"
service_pid=""
stop_service() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT
if [ -x "$service" ] && [ -z "${RAILWILD_SERVICE_URL:-}" ]; then
  mkdir -p "$save_dir"
  out="$(mktemp)"
  "$service" --db "$save_dir/leaderboard.db" --port 0 >"$out" 2>&1 &
  service_pid=$!
  for _ in $(seq 50); do
    grep -q 'listening on' "$out" && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  url="$(grep -o 'http://[0-9.]*:[0-9]*' "$out" || true)"
  if [ -n "$url" ]; then
    export RAILWILD_SERVICE_URL="$url"
    echo "run-game: leaderboard service on $url"
  else
    echo "run-game: the leaderboard service did not start; playing offline" >&2
    cat "$out" >&2
    service_pid=""
  fi
  rm -f "$out"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$exe" "$@"
  exit $?
fi
echo "run-game: no display found, running the headless bot demo (60 seconds of game time)"
"$exe" --headless --bot --seconds 60 --summary --report railwild-report.json "$@"
