#!/bin/bash
# A campaign played on a real X server with the mouse: start with no options,
# click 新規ゲーム on the title, type a name, pick the single-operation
# scenario, start, click through the briefing, leave every fleet to the
# computer with fire at will, see the result (and, after a win, the
# high-score table), click through the epilogue back to the title, open the
# high scores from the menu and quit. Played twice: on the bundled campaign
# as it is, and on a copy whose enemy is so small that the win (result,
# high-score table, epilogue) is sure. Screenshots of each step are kept in
# the build folder under e2e-campaign/. Args: build dir, source dir.
set -u
BUILD=$(cd "$1" && pwd)
BIN="$BUILD/qelvarin"
for tool in xvfb-run xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
[ -f "$BUILD/campaign-data/d2_1.dat" ] || { echo "FAIL: no compiled campaign"; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SHOTS="$BUILD/e2e-campaign"
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png

cat >"$WORK/run.sh" <<'INNER'
#!/bin/bash
set -u
BIN=$1 GAME=$2 SHOTS=$3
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
find_window() {  # name-regex seconds
    local i w
    for ((i = 0; i < $2 * 10; i++)); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        # A window just shown takes keys only after a moment (a dialog drops
        # the keys of its first 0.3 s): the caller may type at once.
        [ -n "$w" ] && { sleep 0.4; echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
geometry() {  # window -> X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1")"
}
click_at() { xdotool mousemove "$1" "$2" click 1; }
shot() { import -window root "$SHOTS/$1.png"; }
close_scores() {  # the high-score dialog's 了解, centred at its foot
    geometry "$1"
    click_at $((X + WIDTH / 2)) $((Y + HEIGHT - 21))
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name "^ハイスコア$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "FAIL: the high-score dialog did not close"
    exit 1
}

main=$(find_window "^Qelvarin $" 20) || { echo "FAIL: no title window"; exit 1; }
geometry "$main"
MX=$X
CT=$((Y + HEIGHT - 480))  # the client area's top (below the menu bar)
sleep 1.5                  # the camera arrives and the menu appears
shot title
# 新規ゲーム: the title menu sits centred 16 pixels below the 3D view.
click_at $((MX + 320)) $((CT + 333 + 11))
dialog=$(find_window "新規ゲーム" 10) || { echo "FAIL: no new-game dialog"; exit 1; }
geometry "$dialog"
DX=$X DY=$Y
click_at $((DX + 8 + 48 + 60)) $((DY + 8 + 22 + 11))
xdotool type --delay 50 "Tester"
# The second scenario in the list is the single-operation one.
click_at $((DX + 8 + 40)) $((DY + 220 + 20 + 25))
sleep 0.5
shot newgame
click_at $((DX + 132 + 42)) $((DY + 424 + 13))  # 開始

# The briefing: click the scene until the operation's opening dialog shows.
opening=""
for ((i = 0; i < 80; i++)); do
    opening=$(xdotool search --name "作戦開始" 2>/dev/null | head -1)
    [ -n "$opening" ] && break
    [ $i -eq 3 ] && shot briefing
    click_at $((MX + 320)) $((CT + 200))
    sleep 0.25
done
[ -n "$opening" ] || { echo "FAIL: the briefing never led to the operation"; exit 1; }
name=$(xdotool getwindowname "$main")
case "$name" in *"［"*"］"*) ;; *) echo "FAIL: caption '$name' names no scenario"; exit 1 ;; esac
sleep 0.4  # the dialog takes keys after its first moments
xdotool windowfocus --sync "$opening"
PANEL=$((MX + 640 - 208))
# At the fastest speed the battle is under way at once: pause (一時停止) as
# the opening dialog closes, give the orders, then resume.
xdotool mousemove $((PANEL + 44)) $((CT + 316))
xdotool key Return
xdotool click 1
sleep 0.3
# Every fleet: select it, leave it to the computer (委), fire at will (攻).
for fx in 20 60 100 141 181; do
    click_at $((PANEL + fx)) $((CT + 375))
    click_at $((PANEL + 124)) $((CT + 296))
    click_at $((PANEL + 124)) $((CT + 316))
done
shot battle
click_at $((PANEL + 44)) $((CT + 316))

result=""
for ((i = 0; i < 1200; i++)); do
    result=$(xdotool search --name "作戦成功|作戦失敗" 2>/dev/null | head -1)
    [ -n "$result" ] && break
    sleep 0.1
done
[ -n "$result" ] || { echo "FAIL: the operation was never decided"; exit 1; }
kind=$(xdotool getwindowname "$result")
echo "result: $kind"
sleep 0.3
shot result
if [ "$kind" = "作戦成功" ]; then
    geometry "$result"
    click_at $((X + 210)) $((Y + 35))  # ハイスコア表示
    scores=$(find_window "^ハイスコア$" 10) || { echo "FAIL: no high-score dialog from the result"; exit 1; }
    sleep 0.3
    shot highscore
    close_scores "$scores"
    [ -f "$GAME/sc2_1.dat" ] || { echo "FAIL: no score file after a win"; exit 1; }
fi
xdotool windowfocus --sync "$result"
xdotool key Return

# After a win the epilogue runs: click until the title is back.
for ((i = 0; i < 80; i++)); do
    [ "$(xdotool getwindowname "$main")" = "Qelvarin " ] && break
    click_at $((MX + 320)) $((CT + 200))
    sleep 0.25
done
[ "$(xdotool getwindowname "$main")" = "Qelvarin " ] || { shot no-title; echo "FAIL: the title did not return ($(xdotool getwindowname "$main"))"; exit 1; }
sleep 1.5
shot back-on-title

# The high scores from the File menu, then quit with the confirmation.
xdotool windowfocus --sync "$main"
xdotool key alt+f
sleep 0.4
xdotool key h
menuscores=$(find_window "^ハイスコア$" 10) || { echo "FAIL: no high-score dialog from the menu"; exit 1; }
close_scores "$menuscores"
xdotool windowfocus --sync "$main"
xdotool key alt+f
sleep 0.4
xdotool key x
confirm=$(find_window "確認" 10) || { echo "FAIL: no quit question"; exit 1; }
xdotool windowfocus --sync "$confirm"
xdotool key Return
for ((i = 0; i < 100; i++)); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -0 $pid 2>/dev/null && { echo "FAIL: the window did not close"; exit 1; }
wait $pid
rc=$?
echo "exit status $rc"
exit $rc
INNER
chmod +x "$WORK/run.sh"

# play NAME FOLDER: one campaign from a copy of FOLDER, at the fastest
# game speed without music.
play() {
    rm -rf "$WORK/game"
    cp -r "$2" "$WORK/game"
    printf '0\r\n0\r\n' >"$WORK/game/s91.dat"
    mkdir -p "$SHOTS/$1"
    echo "== $1"
    timeout -k 10 240 xvfb-run -a -s "-noreset -screen 0 800x600x24" "$WORK/run.sh" "$BIN" "$WORK/game" "$SHOTS/$1"
    local rc=$?
    [ $rc -eq 0 ] || { echo "FAIL: $1: run ended with status $rc"; exit 1; }
    if pgrep -f -- "--data $WORK/game" >/dev/null; then
        echo "FAIL: $1: the game process outlived the run"
        exit 1
    fi
}

# The bundled campaign as it is: won or lost, both must end on the title.
play bundled "$BUILD/campaign-data"
# The same with an enemy of one ship per unit: a sure win, so the result,
# the high-score table and the epilogue are always seen.
cp -r "$BUILD/campaign-data" "$WORK/easy"
python3 - "$WORK/easy/d2_1.dat" <<'PY'
import struct, sys
p = sys.argv[1]
b = bytearray(open(p, "rb").read())
enemy = len(b) - 120  # the enemy's ten unit entries of six words
for slot in range(10):
    x, y, n, h, used, c = struct.unpack_from("<6h", b, enemy + slot * 12)
    if used == 1:
        struct.pack_into("<6h", b, enemy + slot * 12, x, y, 1, h, used, c)
open(p, "wb").write(b)
PY
play won "$WORK/easy"
[ -f "$SHOTS/won/highscore.png" ] || { echo "FAIL: the sure win showed no high-score table"; exit 1; }
echo "PASS"
