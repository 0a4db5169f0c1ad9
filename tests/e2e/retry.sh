#!/bin/bash
# A lost operation fought again on a real X server: the bundled campaign with
# its first operation changed so that it is lost in moments (a flagship fleet
# of one ship under the enemy's guns, at the fastest speed). The result offers
# 作戦をやり直す; pressed, the operation opens again, and the recording of the
# retry starts from the very state the lost one started from (same start
# bytes, same first checkpoint hash). Args: build dir, source dir.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
BIN="$BUILD/qelvarin"
DATA_TOOL="$BUILD/tools/qelvarin-data"
for tool in xvfb-run xdotool python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
[ -x "$BIN" ] && [ -x "$DATA_TOOL" ] || { echo "FAIL: the game or qelvarin-data not built"; exit 1; }
[ -f "$BUILD/campaign-data/rc1.bmp" ] || { echo "SKIP: no campaign data in this build"; exit 77; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r "$SRC/campaign" "$WORK/src"
python3 - "$WORK/src/scenario1/operation1.toml" <<'PY'
import re, sys
p = sys.argv[1]
s = open(p).read()
s = s.replace("units.flagship = { x = 1000, y = 1700, ships = 120,", "units.flagship = { x = 1000, y = 700, ships = 1,", 1)
s = s.replace("units.flagship = { x = 1000, y = 350, ships = 100,", "units.flagship = { x = 1000, y = 500, ships = 300,", 1)
open(p, "w").write(s)
PY
cp -r "$BUILD/campaign-data" "$WORK/game"
"$DATA_TOOL" compile "$WORK/src" "$WORK/game" >/dev/null || { echo "FAIL: the changed campaign does not compile"; exit 1; }
printf '0\r\n0\r\n' >"$WORK/game/s91.dat"  # the fastest speed, no music

cat >"$WORK/run.sh" <<'INNER'
#!/bin/bash
set -u
BIN=$1 GAME=$2 LIB=$3
export QEL_NO_AUDIO=1
pid=
WORK_SHOT=$GAME/../shot.png
source "$LIB"
"$BIN" --data "$GAME" --scenario 1 --operation 1 &
pid=$!
opening=$(find_window "^作戦開始$" 30) || { echo "FAIL: no opening dialog"; exit 1; }
xdotool windowfocus --sync "$opening"
xdotool key Return
lost=$(find_window "^作戦失敗$" 60) || { echo "FAIL: the operation was not lost"; exit 1; }
# 作戦をやり直す, right of 了解 in the dialog's bottom row.
click_in "$lost" $((289 - 12 - 58)) $((119 + 13))
again=$(find_window "^作戦開始$" 20) || { echo "FAIL: 作戦をやり直す did not open the operation again"; exit 1; }
xdotool windowfocus --sync "$again"
xdotool key Return
sleep 0.5
main=$(find_window "^Qelvarin " 10) || { echo "FAIL: no main window"; exit 1; }
# The retry is lost again; 了解 this time returns to the title.
lost=$(find_window "^作戦失敗$" 60) || { echo "FAIL: the retried operation was not decided"; exit 1; }
xdotool windowfocus --sync "$lost"
xdotool key Return
sleep 0.5
quit "$main"
exit 0
INNER

timeout -k 10 150 xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash "$WORK/run.sh" "$BIN" "$WORK/game" \
    "$SRC/tests/e2e/lib/game-window.bash" || { echo "FAIL: run ended with status $?"; exit 1; }
python3 - "$WORK/game/replays" <<'PY' || exit 1
import os, struct, sys, zlib
folder = sys.argv[1]
files = sorted(f for f in os.listdir(folder) if f.endswith(".qrp"))
if len(files) != 2:
    sys.exit(f"FAIL: expected the lost operation and its retry recorded, found {files}")
def read(name):
    data = open(os.path.join(folder, name), "rb").read()
    payload = zlib.decompress(data[8 + 2 + 4 + 4:])
    scenario, operation, decided = payload[0], payload[1], payload[2]
    at = 3 + 4 + 8
    (size,) = struct.unpack_from("<I", payload, at)
    start = payload[at + 4:at + 4 + size]
    at += 4 + size
    (events,) = struct.unpack_from("<I", payload, at)
    at += 4 + events * 13
    (checkpoints,) = struct.unpack_from("<I", payload, at)
    (tick, first) = struct.unpack_from("<IQ", payload, at + 4)
    return (scenario, operation, decided, start, tick, first)
a, b = (read(f) for f in files)
print(f"{files[0]}: decided {a[2]}, start hash {a[5]:016x}; {files[1]}: decided {b[2]}, start hash {b[5]:016x}")
if a[:2] != (1, 1) or b[:2] != (1, 1) or not a[2] or not b[2]:
    sys.exit("FAIL: not two decided recordings of operation 1")
if a[4] != 0 or b[4] != 0 or a[5] != b[5] or a[3] != b[3]:
    diff = [i for i in range(min(len(a[3]), len(b[3]))) if a[3][i] != b[3][i]]
    sys.exit(f"FAIL: the retry did not start from the lost operation's start state ({len(a[3])} / {len(b[3])} bytes, differing at {diff[:10]})")
PY
echo "PASS"
