#!/usr/bin/env bash
# `qelvarin-data compile` points at the line to fix: each case edits one line
# of a copied source, and compile must exit with 1 and print
# "file:line: message" naming the place and what is allowed there.
# Arguments: build dir, source dir.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
DATA="$BUILD/tools/qelvarin-data"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

failures=0

# case NAME FILE SED PATTERN: the edit must change FILE; compile must fail with
# a message matching PATTERN (grep -E) on its error output.
case_() {
    local name=$1 file=$2 edit=$3 pattern=$4 out rc=0
    rm -rf "$TMP/src" "$TMP/out"
    cp -r "$SRC/campaign" "$TMP/src"
    sed -i -e "$edit" "$TMP/src/$file"
    if cmp -s "$SRC/campaign/$file" "$TMP/src/$file"; then
        echo "FAIL [$name]: the edit changed nothing" >&2
        failures=$((failures + 1))
        return
    fi
    out=$("$DATA" compile "$TMP/src" "$TMP/out" 2>&1) || rc=$?
    if [ "$rc" -ne 1 ]; then
        echo "FAIL [$name]: exit $rc, expected 1; output: $out" >&2
        failures=$((failures + 1))
    elif ! grep -qE -- "$pattern" <<< "$out"; then
        echo "FAIL [$name]: no line matches '$pattern'; output:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    fi
}

# The line number of the first line of FILE matching a grep pattern.
line_of() { grep -n -m1 -E -- "$2" "$SRC/campaign/$1" | cut -d: -f1; }

op=scenario1/operation1.toml
row=$(($(line_of $op "^terrain = '''") + 3))
case_ "terrain row too long" $op "${row}s/\$/0/" \
    "operation1\\.toml:$row:[0-9]+: terrain row 3 has 22 characters, needs 21 digits 0\\.\\.4"
case_ "terrain row too short" $op "${row}s/0\$//" \
    "operation1\\.toml:$row:[0-9]+: terrain row 3 has 20 characters"
case_ "terrain with a full-width digit" $op "${row}s/^0/０/" \
    "operation1\\.toml:$row:[0-9]+: terrain row 3: only the half-width digits 0\\.\\.4"
case_ "terrain with a sign" $op "${row}s/^0/#/" \
    "operation1\\.toml:$row:[0-9]+: terrain row 3, column 1: '#' is not a terrain kind"
case_ "terrain with a row missing" $op "${row}d" \
    "operation1\\.toml:[0-9]+:[0-9]+: terrain needs 21 rows of 21 digits, found 20 rows"

line=$(line_of $op '^fleet_ship_type')
case_ "misspelt side key lists the keys" $op "${line}s/fleet_ship_type/fleet_shiptype/" \
    "operation1\\.toml:$line:[0-9]+: unknown key 'fleet_shiptype'; did you mean 'fleet_ship_type'\\? \\(allowed here: flagship, all_fleets, .*fleet_ship_type"
line=$(line_of $op '^units.fleet1 ')
case_ "misspelt unit key lists the keys" $op "${line}s/ships =/ship =/" \
    "operation1\\.toml:$line:[0-9]+: unknown key 'ship'; did you mean 'ships'\\? \\(allowed here: x, y, ships, heading, commander"

line=$(line_of $op '^&02')
case_ "emoji in a briefing" $op "${line}s/\$/😀/" \
    "operation1\\.toml:$line:[0-9]+: briefing: the character '😀' \\(U\\+1F600\\) has no Shift-JIS"
sc=scenario1/scenario.toml
line=$(line_of $sc '^title = ')
case_ "heart in the title" $sc "${line}s/\"\$/♡\"/" \
    "scenario\\.toml:$line:[0-9]+: title: the character '♡' \\(U\\+2661\\) has no Shift-JIS"

line=$(line_of $op '^&02')
case_ "briefing line too long" $op "${line}s/\$/$(printf '長%.0s' $(seq 1 130))/" \
    "operation1\\.toml:$line:[0-9]+: briefing: [0-9]+ bytes in Shift-JIS, at most 255: shorten it by [0-9]+ bytes"

line=$(line_of $op '^music = ')
last=$(wc -l < "$SRC/campaign/$op")
case_ "plain key after the tables" $op "${line}d;\$a music = \"battle1.mid\"" \
    "operation1\\.toml:$last:[0-9]+: 'music' is read here as part of \\[enemy\\]: write the plain keys .* before \\[own\\]"

# Values the game would clamp, refuse or misread are refused where they were
# written, with the column and the allowed range.
line=$(line_of $op '^units.flagship = { x = 1000, y = 1700')
case_ "600 ships" $op "${line}s/ships = 120/ships = 600/" \
    "operation1\\.toml:$line:[0-9]+: 'ships' = 600 is outside 1\\.\\.500"
case_ "heading 360" $op "${line}s/heading = 180/heading = 360/" \
    "operation1\\.toml:$line:[0-9]+: 'heading' = 360 is outside 0\\.\\.359"
case_ "x off the map" $op "${line}s/x = 1000/x = 2000/" \
    "operation1\\.toml:$line:[0-9]+: 'x' = 2000 is outside 0\\.\\.1999"
case_ "unit without a commander" $op "${line}s/, commander = 1//" \
    "operation1\\.toml:$line:[0-9]+: unit without 'commander' \\(commander number of this side, 1\\.\\.20\\)"
case_ "terrain kind 5" $op "${row}s/^0/5/" \
    "operation1\\.toml:$row:1: terrain row 3, column 1: '5' is not a terrain kind \\(digits 0\\.\\.4"
case_ "terrain letter x" $op "${row}s/^00/0x/" \
    "operation1\\.toml:$row:2: terrain row 3, column 2: 'x' is not a terrain kind"
line=$(line_of $op '^fleet_ship_type')
case_ "ship type 9" $op "${line}s/= 1/= 9/" \
    "operation1\\.toml:$line:[0-9]+: 'fleet_ship_type' = 9 is outside 0\\.\\.8"
case_ "fleets without a ship type" $op "${line}d" \
    "operation1\\.toml:[0-9]+:[0-9]+: \\[own\\] has fleets: 'fleet_ship_type' must be a ship type 1\\.\\.8"
line=$(line_of scenario1/operation3.toml '^time_limit = 600')
case_ "clock without a time limit" scenario1/operation3.toml "${line}s/600/0/" \
    "operation3\\.toml:$line:[0-9]+: a side with on_clock = true needs a 'time_limit' of 1\\.\\.1000000000"
case_ "time limit beyond what the clock counts" scenario1/operation3.toml "${line}s/600/1000000001/" \
    "operation3\\.toml:$line:[0-9]+: 'time_limit' = 1000000001 is outside 0\\.\\.1000000000"
line=$(line_of $sc '^durability = ')
# Value ranges are those the game reads the unit file with (the decoder would clamp).
case_ "negative durability" $sc "${line}s/= [0-9]*/= -5/" \
    "scenario\\.toml:$line:[0-9]+: 'durability' = -5 is outside 0\\.\\.1000"
case_ "durability the game would clamp" $sc "${line}s/= [0-9]*/= 1001/" \
    "scenario\\.toml:$line:[0-9]+: 'durability' = 1001 is outside 0\\.\\.1000"
line=$(line_of $sc '^leadership = ')
case_ "leadership the game would clamp" $sc "${line}s/= [0-9]*/= 10001/" \
    "scenario\\.toml:$line:[0-9]+: 'leadership' = 10001 is outside 0\\.\\.10000"

# A value the game accepts but that makes no sense compiles, with a warning that says it is advice.
rm -rf "$TMP/src" "$TMP/out"
cp -r "$SRC/campaign" "$TMP/src"
sed -i -e "${line}s/= [0-9]*/= 600/" "$TMP/src/$sc"
rc=0
out=$("$DATA" compile "$TMP/src" "$TMP/out" 2>&1) || rc=$?
if [ "$rc" -ne 0 ]; then
    echo "FAIL [advised leadership]: exit $rc, expected 0; output: $out" >&2
    failures=$((failures + 1))
elif ! grep -qE "scenario\.toml:$line:[0-9]+: warning: 'leadership' = 600 is outside the advised 0\.\.500 \(advice: nobody can lead more than 500 ships; the game accepts 0\.\.10000\)" <<< "$out"; then
    echo "FAIL [advised leadership]: no advice line; output: $out" >&2
    failures=$((failures + 1))
fi

# Missing files of a scenario: a gap in the operations, no scenario.toml.
missing_case() {
    local name=$1 file=$2 pattern=$3 out rc=0
    rm -rf "$TMP/src" "$TMP/out"
    cp -r "$SRC/campaign" "$TMP/src"
    rm "$TMP/src/$file"
    out=$("$DATA" compile "$TMP/src" "$TMP/out" 2>&1) || rc=$?
    if [ "$rc" -ne 1 ] || ! grep -qE -- "$pattern" <<< "$out"; then
        echo "FAIL [$name]: exit $rc; output: $out" >&2
        failures=$((failures + 1))
    fi
}
missing_case "gap in the operations" scenario1/operation3.toml \
    "scenario1/operation3\\.toml:0: missing: operations are numbered 1\\.\\.5 without gaps"
missing_case "no scenario.toml" scenario2/scenario.toml \
    "scenario2/scenario\\.toml:0: missing: every scenario folder needs its scenario\\.toml"

# A name longer than the strength panel shows is compiled with a warning that
# gives the visible part.
rm -rf "$TMP/src" "$TMP/out"
cp -r "$SRC/campaign" "$TMP/src"
line=$(awk '/^\[commanders.own.2\]/{f=1} f && /^name = /{print NR; exit}' "$TMP/src/scenario1/scenario.toml")
sed -i "${line}s/.*/name = \"アレクサンドラ・ベイカー提督\"/" "$TMP/src/scenario1/scenario.toml"
out=$("$DATA" compile "$TMP/src" "$TMP/out" 2>&1) || { echo "FAIL [long name]: compile failed: $out" >&2; failures=$((failures + 1)); }
grep -qE "scenario\\.toml:$line:8: warning: the name 'アレクサンドラ・ベイカー提督' is longer than the strength panel shows .*players read 'アレクサンドラ・ベイ'" <<< "$out" || {
    echo "FAIL [long name]: no warning with the visible part: $out" >&2
    failures=$((failures + 1))
}

# Files that are not UTF-8 are refused before parsing, with the place of the
# first bad byte and how to convert them; they never reach the TOML parser.
# bytes_case NAME PATTERN: operation1.toml is replaced by the bytes on stdin.
bytes_case() {
    local name=$1 pattern=$2 out rc=0
    rm -rf "$TMP/src" "$TMP/out"
    cp -r "$SRC/campaign" "$TMP/src"
    cat > "$TMP/src/$op"
    out=$("$DATA" compile "$TMP/src" "$TMP/out" 2>&1) || rc=$?
    if [ "$rc" -ne 1 ] || ! grep -qE -- "$pattern" <<< "$out"; then
        echo "FAIL [$name]: exit $rc, expected 1 and '$pattern'; output:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    fi
}
printf "'\xff'" | bytes_case "byte FF in a literal string" \
    "operation1\\.toml:1:2: the file is not UTF-8 text \\(byte 255 here\\)\\. .*iconv -f CP932 -t UTF-8"
printf "music = \"battle1.mid\"\nterrain = '''\n\xff\xff\n'''\n" | bytes_case "bytes FF FF in a multi-line literal" \
    "operation1\\.toml:3:1: the file is not UTF-8 text"
printf "'\xff' = 1\n" | bytes_case "byte FF in a literal key" "operation1\\.toml:1:2: the file is not UTF-8 text"
printf "music = \"a\xc0\xafb\"\n" | bytes_case "overlong UTF-8" "operation1\\.toml:1:11: the file is not UTF-8 text"
printf "music = \"\xed\xa0\x80\"\n" | bytes_case "UTF-16 surrogate" "operation1\\.toml:1:10: the file is not UTF-8 text"
iconv -f UTF-8 -t CP932 "$SRC/campaign/$op" | bytes_case "operation saved in Shift-JIS" \
    "operation1\\.toml:1:3: the file is not UTF-8 text; it looks like Shift-JIS \\(CP932\\)\\. .*iconv -f CP932 -t UTF-8 .*operation1\\.toml > NEW"
# A TOML syntax error names the file, the line and the column.
printf 'music = "battle1.mid"\ntext2 = "unterminated\n' | bytes_case "syntax error" \
    "operation1\\.toml:2:[0-9]+: .*string"
# A full-width comma typed after a value (toml++ 3.3 classified it with
# undefined behaviour) is a syntax error at its place.
line=$(line_of $op '^music = ')
case_ "ideographic comma after a value" $op "${line}s/\$/、/" \
    "operation1\\.toml:$line:[0-9]+: .*'、'"
# Music names the game would not play (outside the game folder) are refused
# where they are written.
case_ "stage music outside the game folder" $op "${line}s|\"battle1.mid\"|\"../battle1.mid\"|" \
    "operation1\\.toml:$line:[0-9]+: music: music file '\\.\\./battle1\\.mid' must be a relative path inside the game folder"
line=$(line_of $op '^&03')
case_ "script music with an absolute path" $op "${line}s|^&03|\&03/|" \
    "operation1\\.toml:$line:1: briefing: music file '/briefing\\.mid' must be a relative path inside the game folder"
# The conversion the message gives makes the file compile again.
rm -rf "$TMP/src" "$TMP/out"
cp -r "$SRC/campaign" "$TMP/src"
iconv -f UTF-8 -t CP932 "$SRC/campaign/$op" > "$TMP/sjis.toml"
iconv -f CP932 -t UTF-8 "$TMP/sjis.toml" > "$TMP/src/$op"
"$DATA" compile "$TMP/src" "$TMP/out" > /dev/null || {
    echo "FAIL [converted from Shift-JIS]: does not compile" >&2
    failures=$((failures + 1))
}

# A misnamed scenario folder is refused instead of being left out silently.
for bad in Scenario3 scenario03; do
    rm -rf "$TMP/src" "$TMP/out"
    cp -r "$SRC/campaign" "$TMP/src"
    cp -r "$TMP/src/scenario2" "$TMP/src/$bad"
    rc=0
    out=$("$DATA" compile "$TMP/src" "$TMP/out" 2>&1) || rc=$?
    if [ "$rc" -ne 1 ] || ! grep -qE -- "$bad:0: not read: scenario folders are named scenario<n>" <<< "$out"; then
        echo "FAIL [folder $bad]: exit $rc; output: $out" >&2
        failures=$((failures + 1))
    fi
done

# Malformed TOML that once reached an assertion inside the parser: a parse
# error at the line, never an abort.
line=$(line_of $op '^fleet_ship_type')
case_ "table header without a key" $op "${line}s/^.*\$/[/" \
    "operation1\\.toml:$line:[0-9]+: .*expected bare key starting character"
case_ "date-time without an hour" $op "${line}s/^.*\$/c=1979-05-27T:/" \
    "operation1\\.toml:$line:[0-9]+: .*expected 2-digit hour, saw ':'"
case_ "array closed by a brace" $op "${line}s/^.*\$/d=[}/" \
    "operation1\\.toml:$line:[0-9]+: .*expected value or closing ']', saw '}'"
case_ "date followed by a space and one digit" $op "${line}s/^.*\$/c=1979-05-27 0/" \
    "operation1\\.toml:$line:[0-9]+: .*expected a comment or whitespace, saw '0'"

# Scenario 0 is never played: a folder scenario0 with a title and operations
# (which the game would never show) is refused, and so is a number above 99.
for bad in scenario0 scenario100; do
    rm -rf "$TMP/src" "$TMP/out"
    cp -r "$SRC/campaign" "$TMP/src"
    cp -r "$TMP/src/scenario2" "$TMP/src/$bad"
    rc=0
    out=$("$DATA" compile "$TMP/src" "$TMP/out" 2>&1) || rc=$?
    if [ "$rc" -ne 1 ] || ! grep -qE -- "$bad:0: (scenario0 is never played|scenario numbers are 1\.\.99)" <<< "$out"; then
        echo "FAIL [folder $bad]: exit $rc; output: $out" >&2
        failures=$((failures + 1))
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "compile errors: all point at the line"
