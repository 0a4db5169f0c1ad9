#!/usr/bin/env bash
# qelvarin-data dump on the sample campaign: JSON fields as authored, the
# type override, warnings for damaged files and exit 1 for unreadable ones.
# Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
TOOL="$BUILD/tools/qelvarin-data/qelvarin-data"
[ -x "$TOOL" ] || TOOL="$BUILD/tools/qelvarin-data"
SAMPLE="$SRC/tests/data/sample"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check FILE PYTHON-EXPRESSION [dump options...]: the expression over the
# parsed JSON `d` must be true.
check() {
    local file=$1 expr=$2
    shift 2
    "$TOOL" dump "$file" "$@" >"$TMP/out.json" 2>"$TMP/err.txt"
    local rc=$?
    if [ $rc -ne 0 ]; then
        fail "dump $(basename "$file") $*: exit status $rc ($(cat "$TMP/err.txt"))"
        return
    fi
    python3 -c "
import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
sys.exit(0 if ($expr) else 1)
" "$TMP/out.json" || fail "dump $(basename "$file"): $expr"
}

check "$SAMPLE/c1.dat" "d['type'] == 'scenario' and d['title'] == '演習シナリオ' and len(d['description']) == 3"
check "$SAMPLE/un1.dat" "d['shipTypes'][0]['name'] == '戦艦' and d['shipTypes'][0]['attack'] == 40 \
 and len(d['rosters'][1]) == 20 and d['rosters'][0][0]['leadership'] == 120 and d['rosters'][0][14]['status'] == 0"
check "$SAMPLE/d1_1.dat" "d['winByFlagship'] == [1, 0] and d['winByAllFleets'] == [0, 1] \
 and d['winByBattery'][0][1] == 1 and d['units'][0][0]['shipCount'] == 150 and d['units'][1][6]['inUse'] == 1 \
 and d['stageMusic'] == 'bgm1.mid' and d['timeLimit'] == [0, 0]"
check "$SAMPLE/m1_1.dat" "len(d['cells']) == 21 and all(len(r) == 21 for r in d['cells']) \
 and sorted({k for r in d['cells'] for k in r}) == [0, 1, 2, 3, 4]"
check "$SAMPLE/e1_1_1.dat" "d['records'][0]['command'] == '&04' and d['records'][-1]['command'] == '&99' \
 and d['records'][2]['argument'].startswith('作戦')"
# --type overrides the name.
cp "$SAMPLE/d1_1.dat" "$TMP/stage.bin"
check "$TMP/stage.bin" "d['type'] == 'stage' and d['units'][1][0]['shipCount'] == 100" --type stage

# Small files written by hand: settings, last entries, an empty score file.
printf '5000\r\n1\r\n' >"$TMP/s91.dat"
check "$TMP/s91.dat" "d['gameSpeed'] == 1000 and d['bgmEnabled'] == 1"
grep -q "s91.dat: gameSpeed" "$TMP/err.txt" || fail "no warning for the clamped game speed"
python3 -c "
import struct, sys
name = '東条'.encode('cp932')
open(sys.argv[1], 'wb').write(struct.pack('<5i', 1, 1, 0, 0, 2) + bytes([len(name)]) + name + bytes(255 - len(name)))
" "$TMP/s92.dat"
check "$TMP/s92.dat" "d['name'] == '東条' and d['pool'] == 2 and d['leadershipPoints'] == 1"
python3 -c "
import sys
open(sys.argv[1], 'wb').write(bytes([0xFF] + [0] * 514) * 5)
" "$TMP/sc1_1.dat"
check "$TMP/sc1_1.dat" "len(d['entries']) == 5 and all(e['used'] == -1 for e in d['entries'])"

# A damaged stage file is printed with warnings on stderr.
python3 -c "
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
b[544 + 4] = 0xFF; b[544 + 5] = 0x7F   # own flagship: 32767 ships
open(sys.argv[2], 'wb').write(b)
" "$SAMPLE/d1_1.dat" "$TMP/d2_1.dat"
check "$TMP/d2_1.dat" "d['units'][0][0]['shipCount'] == 500"
grep -q "d2_1.dat: unit\[0\]\[0\].shipCount" "$TMP/err.txt" || fail "no warning naming the ship count"

# A minimal sound save: scenario 1, operation 1, the own flagship fleet in
# play with one ship (index 7) led by commander 1.
python3 -c "
import struct, sys
b = bytearray(857856)
def put16(off, v): b[off:off + 2] = struct.pack('<h', v)
block = 820000                         # unit block of side 0, slot 0
put16(block + 10 * 2, 1)               # shipCount
put16(block + 12 * 2, 90)              # heading
put16(block + 19 * 2, -1)              # target
put16(block + 27 * 2, 1)               # inUse
put16(block + 34 * 2, 1)               # commander
put16(821640 + 1 * 2, 7)               # order[1]
ship = (7 - 1) * 82                    # ship 7 of side 0, slot 0
put16(ship + 1 * 2, 610)               # x
put16(ship + 15 * 2, 1)                # alive
put16(ship + 17 * 2, 1)                # type
put16(ship + 24 * 2, 95)               # durability
b[853742] = 1                          # operation
put16(854199, 1)                       # fleetShipType[0]
b[854207] = 1                          # scenario
open(sys.argv[1], 'wb').write(b)
" "$TMP/s3.dat"
check "$TMP/s3.dat" "d['type'] == 'save' and d['scenario'] == 1 and d['units'][0][0]['inUse'] == 1 \
 and d['units'][0][0]['name'] == '旗艦艦隊' and d['units'][0][0]['ships'][0]['index'] == 7 \
 and d['units'][0][0]['ships'][0]['durability'] == 95 and len(d['rosters'][1]) == 20 \
 and len(d['shipTypes']) == 9 and len(d['operationPoints']) == 21 and len(d['stageMap']) == 21"
check "$TMP/s3.dat" "'ships' not in d['units'][0][0]" --no-ships
# The same save with the ship's order entry pointing at a lost ship is refused.
python3 -c "
import sys
b = bytearray(open(sys.argv[1], 'rb').read()); b[821640 + 2] = 8
open(sys.argv[2], 'wb').write(b)
" "$TMP/s3.dat" "$TMP/s4.dat"
if "$TOOL" dump "$TMP/s4.dat" >/dev/null 2>"$TMP/err.txt"; then fail "a damaged save was accepted"; fi
grep -q "s4.dat: unit\[0\]\[0\].ship\[8\].alive" "$TMP/err.txt" || fail "damaged save: $(cat "$TMP/err.txt")"

# A save file of the wrong size is refused.
head -c 1000 /dev/zero >"$TMP/s1.dat"
if "$TOOL" dump "$TMP/s1.dat" >/dev/null 2>"$TMP/err.txt"; then fail "a short save was accepted"; fi
grep -q "s1.dat: size" "$TMP/err.txt" || fail "no size error for the short save: $(cat "$TMP/err.txt")"

# Missing, unknown and usage errors.
"$TOOL" dump "$TMP/d9_9.dat" >/dev/null 2>&1
[ $? -eq 1 ] || fail "missing file: exit status is not 1"
"$TOOL" dump "$TMP/readme.txt" >/dev/null 2>&1
[ $? -eq 1 ] || fail "unknown file type: exit status is not 1"
"$TOOL" dump "$SAMPLE/c1.dat" --type nonsense >/dev/null 2>&1
[ $? -eq 1 ] || fail "unknown --type: exit status is not 1"
"$TOOL" dump --help | grep -q "Usage: qelvarin-data dump" || fail "dump --help"
"$TOOL" --help | grep -q "dump" || fail "--help lists no dump command"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all dump checks passed"
