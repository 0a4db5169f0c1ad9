#!/bin/bash
# Saves on a real X server: start an operation, split a fleet with the mouse
# in the fleet organisation dialog, save into slot 2 from the File menu,
# quit, start again on the title screen, load slot 2 from the File menu and
# check that the resumed game holds the split fleet (saved again into slot 4
# and read back with qelvarin-data). Screenshots of the split and save
# dialogs are left in the build folder. Args: build dir, source dir.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
BIN="$BUILD/qelvarin"
TOOL="$BUILD/tools/qelvarin-data"
for tool in xvfb-run xdotool import convert python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
[ -x "$TOOL" ] || { echo "FAIL: $TOOL not built"; exit 1; }
[ -f "$BUILD/campaign-data/d1_1.dat" ] || { echo "FAIL: the campaign data is not built"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r "$BUILD/campaign-data" "$WORK/game"

export E2E_LIB="$SRC/tests/e2e/lib/game-window.bash"
cat >"$WORK/run.sh" <<'INNER'
#!/bin/bash
set -u
BIN=$1 GAME=$2 OUT=$3
export QEL_NO_AUDIO=1
pid=
WORK_SHOT="$OUT/e2e-saves-root.png"
source "$E2E_LIB"

# ---- first run: split and save
"$BIN" --data "$GAME" --scenario 1 --operation 1 &
pid=$!
d=$(find_window "作戦開始" 30) || { echo "FAIL: no opening dialog"; exit 1; }
xdotool windowfocus --sync "$d"
xdotool key Return
main=$(find_window "^Qelvarin " 10) || { echo "FAIL: no main window"; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
CLIENT_TOP=$((HEIGHT - 480))
PANEL_LEFT=$((WIDTH - 208))
click_in "$main" $((PANEL_LEFT + 44)) $((CLIENT_TOP + 316))  # 一時停止
click_in "$main" $((PANEL_LEFT + 44)) $((CLIENT_TOP + 296))  # 艦隊編成
split=$(find_window "旗艦艦隊 編成" 10) || { echo "FAIL: no split/merge dialog"; exit 1; }
click_in "$split" 40 118    # the first commander offered
click_in "$split" 200 54    # the ship slider: two large steps
click_in "$split" 200 54
shot "$main" "$OUT/e2e-screenshot-split.png"
click_in "$split" 334 20    # 実行
sleep 0.5
xdotool search --onlyvisible --name "旗艦艦隊 編成" >/dev/null 2>&1 && { echo "FAIL: the split dialog stayed open"; exit 1; }
menu "$main" s
save=$(find_window "^データセーブ$" 10) || { echo "FAIL: no save dialog"; exit 1; }
click_in "$save" 130 45     # slot 2
shot "$main" "$OUT/e2e-screenshot-save.png"
click_in "$save" 130 165    # セーブ終了
[ -f "$GAME/s2.dat" ] || { echo "FAIL: slot 2 was not written"; exit 1; }
quit "$main"

# ---- second run: load from the title screen
"$BIN" --data "$GAME" &
pid=$!
main=$(find_window "^Qelvarin " 30) || { echo "FAIL: no main window on the second start"; exit 1; }
sleep 1
menu "$main" l
load=$(find_window "^データロード$" 10) || { echo "FAIL: no load dialog"; exit 1; }
click_in "$load" 130 45     # slot 2
c=$(find_window "^確認$" 10) || { echo "FAIL: no resume notice"; exit 1; }
xdotool windowfocus --sync "$c"
xdotool key Return
sleep 2
kill -0 $pid 2>/dev/null || { echo "FAIL: the game ended after loading"; exit 1; }
shot "$main" "$OUT/e2e-screenshot-loaded.png"
menu "$main" s
save=$(find_window "^データセーブ$" 10) || { echo "FAIL: no save dialog after loading"; exit 1; }
click_in "$save" 130 105    # slot 4
click_in "$save" 130 165
[ -f "$GAME/s4.dat" ] || { echo "FAIL: slot 4 was not written"; exit 1; }
quit "$main"
echo "runs done"
INNER
chmod +x "$WORK/run.sh"

timeout -k 10 180 xvfb-run -a -s "-noreset -screen 0 800x600x24" "$WORK/run.sh" "$BIN" "$WORK/game" "$BUILD"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: run ended with status $rc"; exit 1; }
if pgrep -f -- "--data $WORK/game" >/dev/null; then
    echo "FAIL: the game process outlived the run"
    exit 1
fi

# Slot 2 holds the operation with a second fleet split off the flagship
# fleet; the game loaded from it and saved again into slot 4 holds the same.
"$TOOL" dump "$WORK/game/s2.dat" >"$WORK/s2.json" || { echo "FAIL: slot 2 does not read back"; exit 1; }
"$TOOL" dump "$WORK/game/s4.dat" >"$WORK/s4.json" || { echo "FAIL: slot 4 does not read back"; exit 1; }
python3 - "$WORK/game/d1_1.dat" "$WORK/s2.json" "$WORK/s4.json" <<'PY' || exit 1
import json, sys
s2 = json.load(open(sys.argv[2]))
s4 = json.load(open(sys.argv[3]))
def fleets(d):
    return {j: u['shipCount'] for j, u in enumerate(d['units'][0][:5]) if u['inUse'] == 1}
f2, f4 = fleets(s2), fleets(s4)
print("slot 2 fleets:", f2, " slot 4 fleets:", f4)
if s2['gameMode'] != 2 or s4['gameMode'] != 2:
    sys.exit("FAIL: a save without an operation in progress")
if 2 not in f2 or f2[2] < 1:
    sys.exit("FAIL: the split fleet (slot 2) is not in slot 2's save")
if f4.keys() != f2.keys():
    sys.exit("FAIL: the loaded game lost or gained fleets")
print("PASS")
PY
