#!/usr/bin/env bash
# `qelvarin-data check` reports each deliberately broken campaign: small
# edits of a copied source (then compiled) or of the compiled files. Every
# case must exit with 1 and print a line naming the file and the field.
# Arguments: build dir, source dir.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
DATA="$BUILD/tools/qelvarin-data"
ASSETS="$BUILD/tools/qelvarin-assets"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

failures=0

# A fresh compiled campaign from (possibly edited) sources in $TMP/src.
build_case() {
    rm -rf "$TMP/case"
    "$DATA" compile "$TMP/src" "$TMP/case" > /dev/null
    "$ASSETS" all "$TMP/src" "$TMP/case" > /dev/null
}
fresh_source() {
    rm -rf "$TMP/src"
    cp -r "$SRC/campaign" "$TMP/src"
}
# Overwrites bytes of a compiled file: patch FILE OFFSET HEXBYTES...
patch() {
    local file=$1 off=$2
    shift 2
    local b
    for b in "$@"; do
        printf "\\x$b" | dd of="$TMP/case/$file" bs=1 seek="$off" conv=notrunc status=none
        off=$((off + 1))
    done
}
# expect NAME PATTERN: check must fail and print a line matching PATTERN (grep -E).
expect() {
    local name=$1 pattern=$2 out rc=0
    out=$("$DATA" check "$TMP/case") || rc=$?
    if [ "$rc" -ne 1 ]; then
        echo "FAIL [$name]: exit $rc, expected 1; output: $out" >&2
        failures=$((failures + 1))
    elif ! grep -qE -- "$pattern" <<< "$out"; then
        echo "FAIL [$name]: no line matches '$pattern'; output:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    fi
}
# expect_advice NAME PATTERN: check must pass (advice is no failure) and print
# a warning line matching PATTERN.
expect_advice() {
    local name=$1 pattern=$2 out rc=0
    out=$("$DATA" check "$TMP/case") || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "FAIL [$name]: exit $rc, expected 0 (advice only); output: $out" >&2
        failures=$((failures + 1))
    elif ! grep -qE -- "$pattern" <<< "$out"; then
        echo "FAIL [$name]: no line matches '$pattern'; output:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    fi
}
# Edits a source file with sed, compiles and expects: src_case NAME FILE SED PATTERN
# (src_advice: the same, expecting advice only).
src_advice() {
    fresh_source
    sed -i -e "$3" "$TMP/src/$2"
    build_case
    expect_advice "$1" "$4"
}
src_case() {
    fresh_source
    sed -i -e "$3" "$TMP/src/$2"
    if cmp -s "$SRC/campaign/$2" "$TMP/src/$2"; then
        echo "FAIL [$1]: the edit changed nothing" >&2
        failures=$((failures + 1))
        return
    fi
    build_case
    expect "$1" "$4"
}

# The unedited campaign passes.
fresh_source
build_case
out=$("$DATA" check "$TMP/case") || { echo "FAIL: the bundled campaign does not pass: $out" >&2; exit 1; }
[ "$out" = "OK" ] || { echo "FAIL: check printed '$out'" >&2; exit 1; }

# ---- edits of the sources ----
src_case "unknown script command" scenario1/operation1.toml 's/^&07$/\&09/' \
    '^e1_1_1\.dat: record [0-9]+: unknown script command .&09'
src_case "last epilogue without &06" scenario1/operation5.toml '/^&06$/d' \
    '^e1_5_2\.dat: .*does not end the campaign with "&06"'
src_case "single-operation epilogue without &06" scenario2/operation1.toml '/^&06$/d' \
    '^e2_1_2\.dat: .*does not end the campaign'
src_case "&06 in an early epilogue" scenario1/operation2.toml 's/^&99$/\&06\n\&99/' \
    '^d1_3\.dat: .*never played'
src_case "own flagship not in play" scenario1/operation1.toml '/^units.flagship = { x = 1000, y = 1700/d' \
    '^d1_1\.dat: unit\[0\]\[0\]\.inUse: the own flagship fleet is not in play'
src_case "enemy commander cannot lead" scenario1/scenario.toml '/^name = "オット・ライム"/,/^leadership/s/^leadership = 100/leadership = 0/' \
    '^d1_1\.dat: unit\[1\]\[1\]\.commander: commander 3 has leadership 0'
src_advice "leadership beyond the advice" scenario1/scenario.toml '/^name = "オット・ライム"/,/^leadership/s/^leadership = 100/leadership = 600/' \
    '^un1\.dat: roster\[1\]\[3\]\.leadership: warning: 600 is outside the advised 0\.\.500 \(nobody can lead more than 500 ships; the game accepts 0\.\.10000\) \[source: scenario1/scenario\.toml \[commanders\.enemy\.3\] leadership\]$'
src_advice "turn rate beyond the advice" scenario1/scenario.toml '0,/^turn_rate = [0-9]*$/s//turn_rate = 400/' \
    '^un1\.dat: shipType\[1\]\.turnRate: warning: 400 is outside the advised 0\.\.360 \(.*\[source: scenario1/scenario\.toml \[ship_types\.1\] turn_rate\]$'
src_case "commander never made available" scenario1/operation2.toml '/^&083$/d' \
    '^d1_2\.dat: unit\[0\]\[2\]\.commander: commander 3 is not available'
src_case "&08 with a bad number" scenario1/operation4.toml 's/^&084$/\&0825/' \
    '^e1_4_1\.dat: record [0-9]+: "&08" needs a commander number'
src_case "two texts in a row" scenario1/operation3.toml '/^&02作戦目標/{n;d}' \
    '^e1_3_1\.dat: record [0-9]+: replaces the text of record'
src_case "&12 with a bad scene" scenario1/operation1.toml 's/^&121$/\&12up/' \
    '^e1_1_1\.dat: record [0-9]+: "&12" needs a scene number 0\.\.5 or 254'
src_case "victory battery not in play" scenario1/operation2.toml 's/^batteries = \[2\]$/batteries = [4]/' \
    '^d1_2\.dat: winByBattery\[0\]\[3\]: enemy battery 4 is not in play'
src_case "no own victory condition" scenario1/operation1.toml '0,/^flagship = true$/s//flagship = false/' \
    '^d1_1\.dat: victory: the own side has no victory condition'
src_case "victory text would promise all fleets" scenario1/operation1.toml '/^\[enemy\]$/,$s/^flagship = true$/flagship = false/' \
    '^d1_1\.dat: winByAllFleets\[1\]: 0, but the victory text shown to the player will say "全敵艦隊を撃破する。"'
src_case "music named by a stage is absent" scenario1/operation3.toml 's/^music = "battle1.mid"$/music = "march.mid"/' \
    "^d1_3\\.dat: stageMusic: music file 'march\\.mid' is not in the folder"
src_case "music in a missing folder" scenario2/operation1.toml 's/^&03defeat.mid$/\&03music\/defeat.mid/' \
    "^e2_1_2\\.dat: record [0-9]+: music file 'music/defeat\\.mid' is not in the folder"
src_case "two fleets under one commander" scenario1/operation1.toml 's/^\(units.fleet1 = { x = 650, y = 1550, ships = 100, heading = 180, commander = \)2/\11/' \
    '^d1_1\.dat: unit\[0\]\[1\]\.commander: commander 1 already leads'
src_case "more ships than the commander can lead" scenario1/operation1.toml 's/^\(units.fleet1 = { x = 650, y = 1550, ships = \)100/\1250/' \
    '^d1_1\.dat: unit\[0\]\[1\]\.shipCount: 250 ships, but commander 2 can lead only 100 .*write at most 100'
src_case "misspelt music names the files present" scenario1/operation1.toml 's/^music = "battle1.mid"$/music = "batle1.mid"/' \
    "^d1_1\\.dat: stageMusic: music file 'batle1\\.mid' is not in the folder \\(present: battle1\\.mid, "
src_case "&08 without its number" scenario1/operation2.toml 's/^&083$/\&08/' \
    "^e1_2_1\\.dat: record [0-9]+: \"&08\" needs a commander number 1\\.\\.20, not ''"
src_case "&08 with a blank before the number" scenario1/operation2.toml 's/^&083$/\&08 3/' \
    '^e1_2_1\.dat: record [0-9]+: .*write the number right after the command'
src_case "indented script line" scenario1/operation1.toml 's/^&02副官/  \&02副官/' \
    "^e1_1_1\\.dat: record [0-9]+: unknown script command '  &' \\(a line must start with its command"
# The game brings the star map up by itself for a text or a click while no
# screen is shown: advice, once per script, with its source place.
src_advice "epilogue without &04" scenario1/operation2.toml '/^epilogue = /{n;/^&04$/d}' \
    '^e1_2_2\.dat: record 2: warning: writes text while no screen is shown: the game brings up the star-map panel.*start the script with "&04".*\[source: scenario1/operation2\.toml epilogue, record 2'
src_advice "briefing hides the star map before a click" scenario1/operation2.toml '0,/^&01$/s//\&05\n\&01/' \
    '^e1_2_1\.dat: record [0-9]+: warning: waits for a click while no screen is shown: the game brings up the star-map panel'
src_case "commander missing from the roster" scenario1/operation1.toml 's/ships = 30, heading = 0, commander = 5 }/ships = 30, heading = 0, commander = 17 }/' \
    '^d1_1\.dat: unit\[1\]\[2\]\.commander: commander 17 has leadership 0 .*no commander 17 on this side'
src_case "&12 with a scene that does nothing" scenario1/operation1.toml 's/^&121$/\&129/' \
    '^e1_1_1\.dat: record [0-9]+: "&12" scene 9 does nothing \(scenes 0\.\.5 and 254\)'

# ---- edits of the compiled files ----
fresh_source
build_case; rm "$TMP/case/e1_3_1.dat"
expect "briefing missing" '^e1_3_1\.dat: -: briefing script missing'
build_case; rm "$TMP/case/e1_2_2.dat"
expect "epilogue missing" '^e1_2_2\.dat: -: epilogue script missing'
build_case; rm "$TMP/case/battle2.mid"
expect "stage music absent" "^d1_2\\.dat: stageMusic: music file 'battle2\\.mid' is not in the folder"
build_case; rm "$TMP/case/briefing.mid"
expect "script music absent" "^e1_1_1\\.dat: record 2: music file 'briefing\\.mid' is not in the folder"
build_case; printf 'not a midi file at all' > "$TMP/case/victory.mid"
expect "music not a MIDI file" '^victory\.mid: header: not a Standard MIDI File'
build_case; rm "$TMP/case/d1_3.dat"
expect "stage missing in the middle" '^d1_3\.dat: -: missing: operation 3 of 5'
build_case; rm "$TMP/case/un2.dat"
expect "unit file missing" '^un2\.dat: -: unit file missing'
build_case; truncate -s 500 "$TMP/case/d1_3.dat"
expect "truncated stage file" '^d1_3\.dat: size: 500 bytes, expected 784'
build_case; truncate -s 300 "$TMP/case/e1_1_1.dat"
expect "truncated script" '^e1_1_1\.dat: size: not a whole number'
build_case; patch d1_1.dat 0 02
expect "switch value 2" '^d1_1\.dat: winByFlagship\[0\]: 2 is not 0 or 1'
# Own flagship's shipCount (offset 544 + 4) := 900.
build_case; patch d1_1.dat 548 84 03
expect "ship count above 500" '^d1_1\.dat: unit\[0\]\[0\]\.shipCount: .*\[source: scenario1/operation1\.toml \[own\] units\.flagship\.ships\]'
# Enemy fleet 1's commander (offset 544 + 11 * 12 + 10) := 33.
build_case; patch d1_1.dat 686 21 00
expect "commander index out of range" '^d1_1\.dat: .*commander'
build_case; patch m1_2.dat 0 07
expect "terrain kind out of range" '^m1_2\.dat: cell x0 y0: terrain kind 7.*\[source: scenario1/operation2\.toml terrain row 1, column 1\]'
# Own commander 2's status word (2224 + 300 + 2 + 256 + 9 * 2) := 5.
build_case; patch un1.dat 2800 05 00
expect "status out of range" '^un1\.dat: roster\[0\]\[2\]\.status.*\[source: scenario1/scenario\.toml \[commanders\.own\.2\] status\]'
build_case; truncate -s 3000 "$TMP/case/rc1.bmp"
expect "icon strip truncated" '^rc1\.bmp: bfSize'
build_case; rm "$TMP/case/rc1m.bmp"
expect "icon mask missing" '^rc1m\.bmp: -: icon mask missing.*qelvarin-assets'
# A folder with only the compiled data (the assets step forgotten) says how to make them.
fresh_source
rm -rf "$TMP/case"; "$DATA" compile "$TMP/src" "$TMP/case" > /dev/null
expect "assets never made" "^d1_1\\.dat: stageMusic: .*no \\.mid file at all: make them with 'qelvarin-assets all"
build_case; patch rc1.bmp 28 04
expect "icon strip not 8-bit" '^rc1\.bmp: biBitCount'
build_case; truncate -s 0 "$TMP/case/c2.dat"
expect "scenario without a title" '^c2\.dat: title: empty'

# ---- files that cannot be reached: named with the cause, the rest still checked ----
build_case; ln -sf e1_1_2.dat "$TMP/case/e1_1_2.dat"; patch m1_2.dat 0 07
expect "looped script" '^e1_1_2\.dat: -: cannot read: .*e1_1_2\.dat: symbolic link loop'
expect "the check goes on after a looped file" '^m1_2\.dat: cell x0 y0: terrain kind 7'
build_case; rm "$TMP/case/d1_2.dat"; mkdir "$TMP/case/d1_2.dat"
expect "folder in place of a stage file" '^d1_2\.dat: -: cannot read: .*d1_2\.dat: a folder, not a regular file'
build_case; ln -sf m1_1.dat "$TMP/case/m1_1.dat"
if "$DATA" decompile "$TMP/case" "$TMP/dec" > /dev/null 2> "$TMP/dec.err" ||
    ! grep -q '^m1_1\.dat: symbolic link loop' "$TMP/dec.err"; then
    echo "FAIL [decompile of a looped file]: $(cat "$TMP/dec.err")" >&2
    failures=$((failures + 1))
fi
# The battle of an operation whose terrain file loops runs, with a warning naming it.
if ! "$BUILD/tools/qelvarin-sim" --data "$TMP/case" --steps 10 > /dev/null 2> "$TMP/sim.err" ||
    ! grep -q '^warning: m1_1\.dat: file: .*m1_1\.dat: symbolic link loop' "$TMP/sim.err"; then
    echo "FAIL [qelvarin-sim with a looped terrain file]: $(cat "$TMP/sim.err")" >&2
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "broken campaigns: all reported"
