#!/usr/bin/env bash
# The bundled campaign compiles, passes check, and survives
# compile -> decompile -> compile byte for byte. The same holds for the
# sample campaign of the test data.
# Arguments: build dir, source dir.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
DATA="$BUILD/tools/qelvarin-data"
ASSETS="$BUILD/tools/qelvarin-assets"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Same file names and bytes in two folders (the .dat files of a campaign).
same_data() {
    local a=$1 b=$2
    diff <(cd "$a" && ls *.dat) <(cd "$b" && ls *.dat) || fail "file sets differ: $a $b"
    for f in "$a"/*.dat; do
        cmp "$f" "$b/$(basename "$f")" || fail "$(basename "$f") differs after the round trip"
    done
}

# 1. Compile the bundled campaign and generate its icons and music.
"$DATA" compile "$SRC/campaign" "$TMP/a" > /dev/null
"$ASSETS" all "$SRC/campaign" "$TMP/a"
for f in c1.dat c2.dat un1.dat un2.dat d1_5.dat e1_5_2.dat d2_1.dat rc1.bmp rc1m.bmp; do
    [ -f "$TMP/a/$f" ] || fail "compiled campaign lacks $f"
done
[ "$(ls "$TMP"/a/d1_*.dat | wc -l)" -ge 5 ] || fail "scenario 1 needs at least five operations"
[ "$(ls "$TMP"/a/d2_*.dat | wc -l)" -eq 1 ] || fail "scenario 2 has a single operation"
[ "$(ls "$TMP"/a/*.mid | wc -l)" -ge 6 ] || fail "music files missing"

# 2. check passes.
out=$("$DATA" check "$TMP/a") || fail "check of the bundled campaign failed: $out"
[ "$out" = "OK" ] || fail "check printed: $out"

# 3. compile -> decompile -> compile gives the same bytes; decompiling again
#    gives the same sources.
"$DATA" decompile "$TMP/a" "$TMP/src2" > /dev/null 2> "$TMP/warn"
[ ! -s "$TMP/warn" ] || fail "decompile warned: $(cat "$TMP/warn")"
"$DATA" compile "$TMP/src2" "$TMP/b" > /dev/null
same_data "$TMP/a" "$TMP/b"
"$DATA" decompile "$TMP/b" "$TMP/src3" > /dev/null
diff -r "$TMP/src2" "$TMP/src3" || fail "decompiled sources are not stable"

# 4. The build's own copy of the campaign matches (when it has been built).
if [ -d "$BUILD/campaign-data" ] && [ -f "$BUILD/campaign-data/c1.dat" ]; then
    same_data "$TMP/a" "$BUILD/campaign-data"
    for f in rc1.bmp rc1m.bmp; do cmp "$TMP/a/$f" "$BUILD/campaign-data/$f" || fail "$f differs from the build"; done
fi

# 5. The sample campaign of the test data, made by other means, round-trips too.
if [ -d "$SRC/tests/data/sample" ]; then
    "$DATA" decompile "$SRC/tests/data/sample" "$TMP/sample-src" > /dev/null
    "$DATA" compile "$TMP/sample-src" "$TMP/sample" > /dev/null
    same_data "$SRC/tests/data/sample" "$TMP/sample"
fi

# 6. Source errors name the file and the line; a character CP932 cannot hold is refused.
cp -r "$SRC/campaign" "$TMP/bad"
sed -i 's/^&02自由星系同盟暦/\&02自由星系同盟暦😀/' "$TMP/bad/scenario1/operation1.toml"
if "$DATA" compile "$TMP/bad" "$TMP/bad-out" 2> "$TMP/err"; then fail "emoji accepted"; fi
line=$(grep -n '😀' "$TMP/bad/scenario1/operation1.toml" | cut -d: -f1)
grep -q "operation1.toml:$line:" "$TMP/err" || fail "error does not name operation1.toml:$line: $(cat "$TMP/err")"
grep -q "Shift-JIS" "$TMP/err" || fail "error does not say why: $(cat "$TMP/err")"

cp -r "$SRC/campaign" "$TMP/bad2"
sed -i 's/^attack = 40$/attack = "forty"/' "$TMP/bad2/scenario1/scenario.toml"
if "$DATA" compile "$TMP/bad2" "$TMP/bad2-out" 2> "$TMP/err2"; then fail "string attack accepted"; fi
grep -q "scenario.toml:[0-9]*:.*attack" "$TMP/err2" || fail "type error not located: $(cat "$TMP/err2")"

echo "campaign round trip: OK"
