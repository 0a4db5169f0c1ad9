#!/bin/bash
# Replays on a real X server: an operation played with the mouse (a course,
# fire, a split, a pause) at a fast speed, saved and quit, then resumed
# from the save and quit again, leaves two replays in replays/ of the game
# folder; qelvarin-sim --replay verifies both; `qelvarin --replay` plays the
# first in the window (screenshot e2e-screenshot-replay.png in the build
# folder) and the window closes as usual. Args: build dir, source dir.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
BIN="$BUILD/qelvarin"
TOOL="$BUILD/tools/qelvarin-sim"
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
WORK_SHOT="$OUT/e2e-replays-root.png"
source "$E2E_LIB"

# ---- first run: play with the mouse, save into slot 2, quit
"$BIN" --data "$GAME" --scenario 1 --operation 1 &
pid=$!
d=$(find_window "作戦開始" 30) || { echo "FAIL: no opening dialog"; exit 1; }
xdotool windowfocus --sync "$d"
xdotool key Return
main=$(find_window "^Qelvarin " 10) || { echo "FAIL: no main window"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
CLIENT_TOP=$((HEIGHT - 480))
PANEL_LEFT=$((WIDTH - 208))
click_in "$main" 300 $((CLIENT_TOP + 150))                    # a course on the map
click_in "$main" $((PANEL_LEFT + 124)) $((CLIENT_TOP + 316))  # 攻
click_in "$main" $((PANEL_LEFT + 25)) $((CLIENT_TOP + 355))   # 固定
sleep 1
click_in "$main" $((PANEL_LEFT + 44)) $((CLIENT_TOP + 316))   # 一時停止
click_in "$main" $((PANEL_LEFT + 44)) $((CLIENT_TOP + 296))   # 艦隊編成
split=$(find_window "旗艦艦隊 編成" 10) || { shot "$main" "$OUT/e2e-replays-fail.png"; echo "FAIL: no split/merge dialog"; exit 1; }
click_in "$split" 40 118    # the first commander offered
click_in "$split" 334 20    # 実行
click_in "$main" $((PANEL_LEFT + 44)) $((CLIENT_TOP + 316))   # 停止解除
sleep 2
menu "$main" s
save=$(find_window "^データセーブ$" 10) || { shot "$main" "$OUT/e2e-replays-fail.png"; echo "FAIL: no save dialog"; exit 1; }
click_in "$save" 130 45     # slot 2
click_in "$save" 130 165    # セーブ終了
sleep 1
quit "$main"

# ---- second run: resume slot 2 from the title, play on, quit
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
sleep 0.5
click_in "$main" 200 $((CLIENT_TOP + 300))                    # another course
sleep 2
quit "$main"

# ---- third run: play the first replay in the window
first=$(ls "$GAME/replays/"*.qrp | sort | head -1)
"$BIN" --data "$GAME" --replay "$first" &
pid=$!
main=$(find_window "^Qelvarin .*リプレイ" 30) || {
    import -window root "$OUT/e2e-replays-fail.png"
    echo "FAIL: no replay window"
    exit 1
}
sleep 2
shot "$main" "$OUT/e2e-screenshot-replay.png"
quit "$main"
echo "runs done"
INNER
chmod +x "$WORK/run.sh"

# A fast game speed (21 ms ticks) and no music.
printf '20\r\n0\r\n' >"$WORK/game/s91.dat"
timeout -k 10 180 xvfb-run -a -s "-noreset -screen 0 800x600x24" "$WORK/run.sh" "$BIN" "$WORK/game" "$BUILD"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: run ended with status $rc"; exit 1; }

mapfile -t replays < <(ls "$WORK/game/replays/"*.qrp 2>/dev/null | sort)
[ ${#replays[@]} -eq 2 ] || { echo "FAIL: ${#replays[@]} replays written, expected 2"; exit 1; }
for r in "${replays[@]}"; do
    "$TOOL" --replay "$r" --no-ships >"$WORK/verify.json" || { echo "FAIL: $(basename "$r") does not verify"; cat "$WORK/verify.json"; exit 1; }
    python3 - "$WORK/verify.json" "$(basename "$r")" <<'PY' || exit 1
import json, sys
d = json.load(open(sys.argv[1]))
print(sys.argv[2], "ticks", d["ticks"], "verified", d["verified"], "replayHash", d["replayHash"])
if d["verified"] is not True or d["ticks"] < 50:
    sys.exit("FAIL: not verified, or hardly any ticks recorded")
PY
done
# The first holds the mouse's orders, the split among them.
python3 - "${replays[0]}" <<'PY' || exit 1
import struct, sys, zlib
b = open(sys.argv[1], "rb").read()
p = zlib.decompress(b[18:])
start = struct.unpack_from("<I", p, 15)[0]
off = 19 + start
n = struct.unpack_from("<I", p, off)[0]
kinds = [p[off + 4 + 13 * i + 4] for i in range(n)]
print("orders:", kinds)
for k, name in ((2, "course"), (6, "attack"), (5, "heading mode"), (12, "pause"), (10, "split")):
    if k not in kinds:
        sys.exit("FAIL: no " + name + " order in the first replay")
print("PASS")
PY
