#!/bin/bash
# The title on a real X server: start with no options, see the star sphere
# turn between two screenshots a second apart, then the blue caption over it
# and the menu under it once the camera has arrived; close through the File
# menu. Args: build dir, source dir.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
BIN="$BUILD/qelvarin"
for tool in xvfb-run xdotool import convert compare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [ -f "$BUILD/campaign-data/d1_1.dat" ]; then
    cp -r "$BUILD/campaign-data" "$WORK/game"
else
    cp -r "$SRC/tests/data/sample" "$WORK/game"
fi
SHOT="$BUILD/e2e-screenshot-title"

cat >"$WORK/run.sh" <<'INNER'
#!/bin/bash
set -u
BIN=$1 GAME=$2 SHOT=$3
export QEL_NO_AUDIO=1
"$BIN" --data "$GAME" &
pid=$!
cleanup() {
    if kill -0 $pid 2>/dev/null; then
        kill $pid 2>/dev/null
        sleep 0.5
        kill -9 $pid 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
main=""
for ((i = 0; i < 300; i++)); do
    main=$(xdotool search --name "^Qelvarin " 2>/dev/null | head -1)
    [ -n "$main" ] && break
    sleep 0.1
done
[ -n "$main" ] || { echo "FAIL: no main window"; exit 1; }
xdotool windowfocus --sync "$main"
# The mouse stays away from the menu: its items are blue, not lit.
xdotool mousemove 5 590
sleep 1
import -window root "$SHOT-1.png"
sleep 1
import -window root "$SHOT-2.png"
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "WINX=$X WINY=$Y WINW=$WIDTH WINH=$HEIGHT" >"$SHOT.geometry"
# Keypad 4 and 6 held together cancel: the sphere stands still.
xdotool keydown KP_4 keydown KP_6
sleep 0.3
import -window root "$SHOT-held-1.png"
sleep 0.5
import -window root "$SHOT-held-2.png"
xdotool keyup KP_6 keyup KP_4
# The mouse over "新規ゲーム" lights it up.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 271 + 48)) $((Y + HEIGHT - 480 + 333 + 11))
sleep 0.5
import -window root "$SHOT-hover.png"
xdotool mousemove 5 590
kill -0 $pid 2>/dev/null || { echo "FAIL: the game ended early"; exit 1; }
xdotool key alt+f
sleep 0.5
xdotool key x
# Closing asks first.
for ((i = 0; i < 50; i++)); do
    confirm=$(xdotool search --onlyvisible --name "^確認$" 2>/dev/null | head -1)
    [ -n "$confirm" ] && break
    sleep 0.1
done
[ -n "$confirm" ] || { echo "FAIL: no quit question"; exit 1; }
# The question takes keys only after its first moments.
sleep 0.4
xdotool windowfocus --sync "$confirm"
xdotool key Return
for ((i = 0; i < 100; i++)); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -0 $pid 2>/dev/null && { echo "FAIL: the window did not close"; exit 1; }
wait $pid
INNER
chmod +x "$WORK/run.sh"

timeout -k 10 90 xvfb-run -a -s "-noreset -screen 0 800x600x24" "$WORK/run.sh" "$BIN" "$WORK/game" "$SHOT"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: run ended with status $rc"; exit 1; }
if pgrep -f -- "--data $WORK/game" >/dev/null; then
    echo "FAIL: the game process outlived the run"
    exit 1
fi
source "$SHOT.geometry"
# The client area (640 x 480) sits at the bottom of the window, under the menu bar.
CX=$WINX
CY=$((WINY + WINH - 480))
VIEW="220x220+$((CX + 210))+$((CY + 97))"
fail=0
# The stars turn: the two pictures of the view differ, and both show stars
# above the caption.
ABOVE="220x88+$((CX + 210))+$((CY + 97))"
for n in 1 2; do
    lit=$(convert "$SHOT-$n.png" -crop "$ABOVE" +repage -threshold 10% -format "%[fx:int(mean*w*h)]" info:)
    echo "view $n: $lit lit pixels"
    [ "$lit" -gt 40 ] || { echo "FAIL: no stars in screenshot $n"; fail=1; }
done
diff=$(compare -metric AE -crop "$VIEW" "$SHOT-1.png" "$SHOT-2.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels changed between the screenshots: $diff"
[ "${diff%%.*}" -gt 50 ] 2>/dev/null || { echo "FAIL: the stars did not move"; fail=1; }
held=$(compare -metric AE -crop "$VIEW" "$SHOT-held-1.png" "$SHOT-held-2.png" null: 2>&1 | cut -d' ' -f1)
echo "pixels changed with keypad 4 and 6 held: $held"
[ "$held" = "0" ] || { echo "FAIL: the keypad did not hold the view"; fail=1; }
# The caption: blue letters across the middle band of the view.
caption=$(convert "$SHOT-2.png" -crop "200x40+$((CX + 220))+$((CY + 97 + 90))" +repage \
    -fx "(b > 0.35 && r < 0.1 && g > 0.15) ? 1 : 0" -format "%[fx:int(mean*w*h)]" info:)
echo "caption: $caption blue pixels"
[ "$caption" -gt 300 ] || { echo "FAIL: no caption"; fail=1; }
# The menu: two blue frames with their words under the view.
menu=$(convert "$SHOT-2.png" -crop "97x49+$((CX + 271))+$((CY + 333))" +repage \
    -fx "(b > 0.9 && r < 0.1 && g < 0.1) ? 1 : 0" -format "%[fx:int(mean*w*h)]" info:)
echo "menu: $menu blue pixels"
[ "$menu" -gt 300 ] || { echo "FAIL: no menu"; fail=1; }
aqua() {  # screenshot: aqua pixels in the first menu item, then in the second
    local item
    for item in 0 26; do
        convert "$1" -crop "97x23+$((CX + 271))+$((CY + 333 + item))" +repage \
            -fx "(b > 0.9 && g > 0.9 && r < 0.1) ? 1 : 0" -format "%[fx:int(mean*w*h)] " info:
    done
}
lit=($(aqua "$SHOT-hover.png"))
echo "aqua under the mouse: ${lit[0]} (新規ゲーム) ${lit[1]} (ロード)"
[ "${lit[0]}" -gt 150 ] && [ "${lit[1]}" -eq 0 ] || { echo "FAIL: the hovered item did not light up"; fail=1; }
lit=($(aqua "$SHOT-2.png"))
[ "${lit[0]}" -eq 0 ] || { echo "FAIL: the menu was lit without the mouse"; fail=1; }
[ $fail -eq 0 ] && echo "PASS"
exit $fail
