#!/usr/bin/env bash
# Starts the game from the build folder given as $1; further arguments go to
# the game. Without arguments it opens on the title screen.
set -euo pipefail
build="$1"; shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: run 'make run' from a desktop session (or under xvfb-run)." >&2
  exit 1
fi
exec "$build/qelvarin" "$@"
