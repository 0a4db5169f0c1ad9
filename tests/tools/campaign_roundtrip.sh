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
diff -r -x art -x music "$TMP/src2" "$TMP/src3" || fail "decompiled sources are not stable"

# 3b. build -> decompile -> build gives the same folder, pictures and music
#     included (decompile copies them into art/ and music/ as they are).
"$DATA" build "$SRC/campaign" "$TMP/built" > /dev/null 2>&1 || fail "build of the bundled campaign failed"
"$DATA" decompile "$TMP/built" "$TMP/src4" > /dev/null 2> "$TMP/warn"
[ ! -s "$TMP/warn" ] || fail "decompile warned: $(cat "$TMP/warn")"
"$DATA" build "$TMP/src4" "$TMP/rebuilt" > /dev/null 2>&1 || fail "build of the decompiled campaign failed"
diff -r "$TMP/built" "$TMP/rebuilt" || fail "build of the decompiled campaign differs"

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

# 6. Values the bundled campaign does not use survive the round trip too:
#    a raw switch value, reserved words, an unused unit entry with data.
cp -r "$TMP/a" "$TMP/odd"
poke() {
    local file=$1 off=$2
    shift 2
    for b in "$@"; do
        printf "\\x$b" | dd of="$TMP/odd/$file" bs=1 seek="$off" conv=notrunc status=none
        off=$((off + 1))
    done
}
poke d1_1.dat 14 02            # winByBattery[0][0] = 2
poke d1_1.dat 592 05 00        # own fleet 4 (not in play): x = 5
poke un1.dat 256 07 00         # ship type 1, reserved word 0
poke un1.dat 2490 03 00        # own commander 1, reserved word 4
"$DATA" decompile "$TMP/odd" "$TMP/odd-src" > /dev/null
grep -q '^batteries = { 1 = 2' "$TMP/odd-src/scenario1/operation1.toml" || fail "raw switch not kept"
grep -q 'in_use = false' "$TMP/odd-src/scenario1/operation1.toml" || fail "unused unit entry not kept"
grep -q '^reserved = { 0 = 7 }' "$TMP/odd-src/scenario1/scenario.toml" || fail "reserved word not kept"
"$DATA" compile "$TMP/odd-src" "$TMP/odd-b" > /dev/null
same_data "$TMP/odd" "$TMP/odd-b"

# 7. A scenario without its own unit file uses the shared un0.dat, written
#    from a folder scenario0 that holds only ship types and commanders.
mkdir -p "$TMP/fallback/scenario0" "$TMP/fallback/scenario3"
sed -e '/^title = /d' -e '/^description = \[/,/^\]/d' "$SRC/campaign/scenario2/scenario.toml" \
    > "$TMP/fallback/scenario0/scenario.toml"
sed -n -e '/^title = /p' -e '/^description = \[/,/^\]/p' "$SRC/campaign/scenario2/scenario.toml" \
    > "$TMP/fallback/scenario3/scenario.toml"
cp "$SRC/campaign/scenario2/operation1.toml" "$TMP/fallback/scenario3/"
"$DATA" compile "$TMP/fallback" "$TMP/fb" > /dev/null
[ -f "$TMP/fb/un0.dat" ] && [ ! -f "$TMP/fb/un3.dat" ] && [ -f "$TMP/fb/c3.dat" ] || fail "fallback files: $(ls "$TMP/fb")"
[ ! -f "$TMP/fb/c0.dat" ] || fail "a units-only folder must not make a scenario file"
"$ASSETS" all "$SRC/campaign" "$TMP/fb"
out=$("$DATA" check "$TMP/fb") || fail "check with un0.dat: $out"
"$DATA" decompile "$TMP/fb" "$TMP/fb-src" > /dev/null
"$DATA" compile "$TMP/fb-src" "$TMP/fb2" > /dev/null
same_data "$TMP/fb" "$TMP/fb2"

# 8. Compiling again into the same folder removes the files of operations no
#    longer in the sources, and nothing else.
cp "$TMP/a/d1_5.dat" "$TMP/a/d1_9.dat"
cp "$TMP/a/e1_5_1.dat" "$TMP/a/e1_9_1.dat"
cp "$TMP/a/d1_5.dat" "$TMP/a/d7_1.dat"
printf '100\r\n1\r\n' > "$TMP/a/s91.dat"
"$DATA" compile "$SRC/campaign" "$TMP/a" > "$TMP/recompile.txt"
[ ! -e "$TMP/a/d1_9.dat" ] && [ ! -e "$TMP/a/e1_9_1.dat" ] || fail "stale operation files kept"
[ -e "$TMP/a/d7_1.dat" ] && [ -e "$TMP/a/s91.dat" ] || fail "files of other scenarios or settings removed"
grep -q "removed d1_9.dat" "$TMP/recompile.txt" || fail "removal not reported"
rm "$TMP/a/d7_1.dat" "$TMP/a/s91.dat"

# 9. Source errors name the file and the line; a character CP932 cannot hold is refused.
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
