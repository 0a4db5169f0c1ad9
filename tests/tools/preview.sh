#!/usr/bin/env bash
# qelvarin-data preview draws an operation into a PNG without a display and
# without writing into the campaign folder; bad arguments and missing files
# fail with a message. Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
DATA="$BUILD/tools/qelvarin-data"
SAMPLE="$SRC/tests/data/sample"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The preview program is built with the window code only.
[ -x "$BUILD/tools/qelvarin-preview" ] || { echo "preview: no qelvarin-preview in this build, skipped"; exit 0; }

cp -r "$SAMPLE" "$TMP/data"
before=$(cd "$TMP/data" && ls -l --time-style=+%s | md5sum)
out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$DATA" preview "$TMP/data" --scenario 1 --operation 1 "$TMP/op1.png" 2>&1) ||
    fail "preview exit status: $out"
grep -q "^wrote $TMP/op1.png" <<<"$out" || fail "preview does not say what it wrote: $out"
[ "$(identify -format '%w %h' "$TMP/op1.png")" = "2000 2000" ] || fail "picture size"
[ "$before" = "$(cd "$TMP/data" && ls -l --time-style=+%s | md5sum)" ] || fail "the preview wrote into the campaign folder"
# Units are drawn in the side colours: an own (green) and an enemy (red) pixel exist.
has_colour() {  # has_colour AWK-CONDITION-ON-r,g,b
    convert "$TMP/op1.png" -format %c histogram:info:- 2>/dev/null |
        sed -nE 's/.*\(([0-9]+),([0-9]+),([0-9]+)\).*/\1 \2 \3/p' | awk "{ r=\$1; g=\$2; b=\$3 } $1 { f=1 } END { exit !f }"
}
has_colour 'g > 150 && r < 60 && b < 60' || fail "no own (green) pixels"
has_colour 'r > 200 && g < 80 && b < 60' || fail "no enemy (red) pixels"

# Failures: no stage, no folder, no output name.
out=$("$DATA" preview "$TMP/data" --scenario 1 --operation 7 "$TMP/x.png" 2>&1) && fail "preview of a missing operation succeeded"
grep -q "no stage file d1_7.dat" <<<"$out" || fail "missing stage message: $out"
out=$("$DATA" preview "$TMP/none" --scenario 1 "$TMP/x.png" 2>&1) && fail "preview of a missing folder succeeded"
"$DATA" preview "$TMP/data" --scenario 1 >/dev/null 2>&1
[ $? -eq 2 ] || fail "preview without OUT.png should be a usage error"
[ ! -e "$TMP/x.png" ] || fail "a failed preview wrote a picture"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "preview: ok"
