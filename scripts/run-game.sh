#!/usr/bin/env bash
# Starts the game in a window where there is a display, otherwise the headless demo.
set -euo pipefail
exe="$1"; shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "run-game: no display found, running the headless bot demo (60 seconds of game time)"
exec "$exe" --headless --bot --seconds 60 --summary --report railwild-report.json "$@"
