#!/bin/bash
# The window scale on real X servers of 1920x1200 and 1280x1024: choose x2 in
# the File menu, move the window low on the screen, quit, start again. The
# whole window is on the screen; at 1920x1200 it opens at x2 without a word,
# at 1280x1024 (where x2 does not fit) at x1 with the scale notice.
# Args: build dir, source dir.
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
cp -r "$SRC/tests/data/sample" "$WORK/game"

cat >"$WORK/run.sh" <<'INNER'
#!/bin/bash
set -u
BIN=$1 GAME=$2 LIB=$3 SCREEN_W=$4 SCREEN_H=$5 EXPECT_SCALE=$6 WORK_SHOT=$7
export QEL_NO_AUDIO=1
pid=
source "$LIB"
dismiss() {  # window name, seconds: answers the dialog with Return; false when none came
    local d
    d=$(find_window "$1" "$2") || return 1
    xdotool windowfocus --sync "$d"
    xdotool key Return
    sleep 0.5
}
"$BIN" --data "$GAME" &
pid=$!
main=$(find_window "^Qelvarin " 30) || { echo "FAIL: no main window"; exit 1; }
sleep 1
# File > 表示倍率 > x2.
menu "$main" z
sleep 0.3
xdotool key Down Return
# A choice other than the scale in force is answered with a notice.
dismiss "^表示倍率$" 3 || true
grep -q '^scale=2' "$XDG_CONFIG_HOME/qelvarin/qelvarin.ini" || { echo "FAIL: x2 was not saved"; exit 1; }
# Low on the screen, where a window twice the size would run off it.
xdotool windowmove --sync "$main" 639 520
sleep 0.5
quit "$main"

"$BIN" --data "$GAME" &
pid=$!
main=$(find_window "^Qelvarin " 30) || { echo "FAIL: no main window after the restart"; exit 1; }
sleep 1
if dismiss "^表示倍率$" 5; then notice=1; else notice=0; fi
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "${SCREEN_W}x${SCREEN_H}: window at $X,$Y size ${WIDTH}x${HEIGHT}, notice $notice"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$SCREEN_W" ] && [ $((Y + HEIGHT)) -le "$SCREEN_H" ] ||
    { echo "FAIL: the window runs off the screen"; exit 1; }
[ "$WIDTH" -eq $((640 * EXPECT_SCALE)) ] || { echo "FAIL: expected scale x$EXPECT_SCALE"; exit 1; }
if [ "$EXPECT_SCALE" -eq 2 ]; then want=0; else want=1; fi
[ "$notice" -eq "$want" ] || { echo "FAIL: scale notice $notice, expected $want"; exit 1; }
# The notice is said once: the next start on this screen opens without it.
quit "$main"
if [ "$want" -eq 1 ]; then
    "$BIN" --data "$GAME" &
    pid=$!
    main=$(find_window "^Qelvarin " 30) || { echo "FAIL: no main window at the third start"; exit 1; }
    sleep 1
    dismiss "^表示倍率$" 3 && { echo "FAIL: the scale notice came twice"; exit 1; }
    quit "$main"
fi
exit 0
INNER

rc=0
for screen in "1920 1200 2" "1280 1024 1"; do
    set -- $screen
    export XDG_CONFIG_HOME="$WORK/config-$1"
    timeout 120 xvfb-run -a -s "-noreset -screen 0 ${1}x${2}x24" \
        bash "$WORK/run.sh" "$BIN" "$WORK/game" "$SRC/tests/e2e/lib/game-window.bash" "$1" "$2" "$3" "$WORK/shot.png" ||
        rc=1
done
[ $rc -eq 0 ] && echo "PASS"
exit $rc
