#!/usr/bin/env bash
# Every program answers --help without a display, on standard output, with
# exit status 0; every subcommand of qelvarin-data too.
# Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help_ok() {
    local out rc=0
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>/dev/null) || rc=$?
    [ "$rc" -eq 0 ] || { fail "$* exits $rc"; return; }
    grep -qi "usage" <<<"$out" || fail "$* printed no usage: $out"
}

help_ok "$BUILD/tools/qelvarin-data" --help
for c in dump compile decompile check build preview; do help_ok "$BUILD/tools/qelvarin-data" "$c" --help; done
help_ok "$BUILD/tools/qelvarin-sim" --help
help_ok "$BUILD/tools/qelvarin-assets" --help
# The game and the preview tool exist only in builds with the window.
[ -x "$BUILD/qelvarin" ] && help_ok "$BUILD/qelvarin" --help
[ -x "$BUILD/tools/qelvarin-preview" ] && help_ok "$BUILD/tools/qelvarin-preview" --help

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "help: ok"
