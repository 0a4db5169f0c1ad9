#!/usr/bin/env bash
# Starts the game from the build folder given as $1; further arguments go to
# the game. Without a display it reports that and stops.
set -euo pipefail
build="$1"; shift || true
if [ -x "$build/qelvarin" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: run 'make run' from a desktop session (or under xvfb-run)." >&2
    exit 1
  fi
  exec "$build/qelvarin" "$@"
fi
echo "The game window is not built yet; showing the headless set-up of the test stage." >&2
exec "$build/tools/qelvarin-sim" --data tests/data/sample --scenario 1 --operation 1 --setup-only "$@"
