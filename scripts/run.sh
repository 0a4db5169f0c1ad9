#!/usr/bin/env bash
# Starts the game from the build folder given as $1; further arguments go to
# the game. Without arguments the first operation of the bundled campaign
# starts at once (the title screen's new-game path is still to come).
set -euo pipefail
build="$1"; shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: run 'make run' from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- --scenario 1 --operation 1
fi
exec "$build/qelvarin" "$@"
