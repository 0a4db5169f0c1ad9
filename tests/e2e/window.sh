#!/bin/bash
# The game window on a real X server: start an operation from the command
# line, dismiss the opening dialog, take a screenshot, check that the map,
# the radar and the command panel show something, and close the window
# through its File menu. Args: build dir, source dir.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
BIN="$BUILD/qelvarin"
for tool in xvfb-run xdotool import convert; do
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
SHOT="$BUILD/e2e-screenshot-battle.png"

cat >"$WORK/run.sh" <<'INNER'
#!/bin/bash
set -u
BIN=$1 GAME=$2 SHOT=$3
export QEL_NO_AUDIO=1
"$BIN" --data "$GAME" --scenario 1 --operation 1 &
pid=$!
# Whatever ends this script (a failed step, a signal from the outer
# timeout), the game does not outlive it.
cleanup() {
    if kill -0 $pid 2>/dev/null; then
        kill $pid 2>/dev/null
        sleep 0.5
        kill -9 $pid 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
find_window() {  # name, seconds
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        local w
        w=$(xdotool search --name "$1" 2>/dev/null | head -1)
        # A window just shown takes keys only after a moment (a dialog drops
        # the keys of its first 0.3 s): the caller may type at once.
        [ -n "$w" ] && { sleep 0.4; echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
dialog=$(find_window "作戦開始" 30) || { echo "FAIL: no opening dialog"; exit 1; }
xdotool windowfocus --sync "$dialog"
xdotool key Return
sleep 3
kill -0 $pid 2>/dev/null || { echo "FAIL: the game ended early"; exit 1; }
import -window root "$SHOT"
main=$(find_window "^Qelvarin " 10) || { echo "FAIL: no main window"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "window at $X,$Y size ${WIDTH}x${HEIGHT}"
echo "WINX=$X WINY=$Y WINW=$WIDTH WINH=$HEIGHT" >"$SHOT.geometry"
# Orders with the mouse: a course on the map, pause, a heading on the
# compass, resume. The game must take them and keep running.
CLIENT_TOP=$((Y + HEIGHT - 480))
PANEL_LEFT=$((X + WIDTH - 208))
xdotool mousemove $((X + 200)) $((CLIENT_TOP + 200)) click 1
xdotool mousemove $((PANEL_LEFT + 40)) $((CLIENT_TOP + 316)) click 1
xdotool mousemove $((PANEL_LEFT + 43)) $((CLIENT_TOP + 225)) click 1
xdotool mousemove $((PANEL_LEFT + 40)) $((CLIENT_TOP + 316)) click 1
sleep 1
kill -0 $pid 2>/dev/null || { echo "FAIL: the game ended after the orders"; exit 1; }
xdotool windowfocus --sync "$main"
xdotool key alt+f
sleep 0.5
xdotool key x
sleep 0.5
confirm=$(find_window "確認" 5) && { xdotool windowfocus --sync "$confirm"; xdotool key Return; }
for ((i = 0; i < 100; i++)); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
    echo "FAIL: the window did not close"
    exit 1
fi
wait $pid
rc=$?
echo "exit status $rc"
exit $rc
INNER
chmod +x "$WORK/run.sh"

# -k: a run that ignores the first signal is killed ten seconds later.
timeout -k 10 120 xvfb-run -a -s "-noreset -screen 0 800x600x24" "$WORK/run.sh" "$BIN" "$WORK/game" "$SHOT"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: run ended with status $rc"; exit 1; }
# A game left running by a failed run would show here.
if pgrep -f -- "--data $WORK/game" >/dev/null; then
    echo "FAIL: the game process outlived the run"
    exit 1
fi
[ -f "$SHOT" ] || { echo "FAIL: no screenshot"; exit 1; }
source "$SHOT.geometry"

# Areas inside the window's client (menu bar about 20-30 pixels high):
# the map's middle, the radar and the command panel's button rows.
fail=0
check() {  # name geometry minimum-colours
    local colours
    colours=$(convert "$SHOT" -crop "$2" +repage -format %k info:)
    echo "$1: $colours colours"
    if [ "$colours" -lt "$3" ]; then
        echo "FAIL: the $1 looks blank"
        fail=1
    fi
}
check map "380x380+$((WINX + 20))+$((WINY + 60))" 3
check radar "180x150+$((WINX + 445))+$((WINY + 40))" 4
check panel "200x140+$((WINX + 434))+$((WINY + 250))" 4
[ $fail -eq 0 ] && echo "PASS"
exit $fail
