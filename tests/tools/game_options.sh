#!/usr/bin/env bash
# The game refuses bad command-line options with exit status 2 and a message
# before its window exists: the game folder is left untouched (the window
# would write the derived icon strip into it).
# Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
GAME="$BUILD/qelvarin"
[ -x "$GAME" ] || { echo "game options: no game in this build, skipped"; exit 77; }
[ -f "$BUILD/campaign-data/rc1.bmp" ] || { echo "game options: no campaign data in this build, skipped"; exit 77; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The bundled campaign: with its icon strip, a window would write rc1_.bmp.
cp -r "$BUILD/campaign-data" "$TMP/data"
rm -f "$TMP/data/rc1_.bmp"
listing() { (cd "$TMP/data" && ls -lR --time-style=+%s | md5sum); }
before=$(listing)
refused() {  # refused PATTERN ARGS...: exit 2, a message matching PATTERN, no file written
    local pattern=$1 out rc=0
    shift
    out=$(QT_QPA_PLATFORM=offscreen timeout 60 "$GAME" --data "$TMP/data" "$@" 2>&1) || rc=$?
    [ "$rc" -eq 2 ] || fail "$* exits $rc, expected 2: $out"
    grep -qE -- "$pattern" <<<"$out" || fail "$*: no message matching '$pattern': $out"
    [ "$before" = "$(listing)" ] || { fail "$*: the game folder was written to"; before=$(listing); }
}
refused "--briefing goes with --scenario" --briefing
refused "--scenario takes a number 1\\.\\.99" --scenario 0
refused "--scenario takes a number 1\\.\\.99 and --operation 1\\.\\.99" --scenario 1 --operation 100
refused "--replay and --scenario cannot be combined" --scenario 1 --replay x.qrp

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "game options: ok"
