#!/usr/bin/env bash
# The kill test of the whole game: scripts/killtest.sh GAME KILLS [options of scripts/killtest.py].
exec python3 "$(dirname "$0")/killtest.py" "$@"
