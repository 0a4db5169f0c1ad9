# Shell helpers for the end-to-end runs on a real X server, sourced by the
# script each test runs under xvfb-run. The caller sets `pid` to the game's
# process and WORK_SHOT to a scratch screenshot path; whatever ends the
# script, the game does not outlive it.
cleanup() {
    if [ -n "$pid" ] && kill -0 $pid 2>/dev/null; then
        kill $pid 2>/dev/null
        sleep 0.5
        kill -9 $pid 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
find_window() {  # name, seconds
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
click_in() {  # window x y
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
    sleep 0.4
}
shot() {  # window file
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root "$WORK_SHOT"
    convert "$WORK_SHOT" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}
menu() {  # main window, key of the File menu entry
    xdotool windowfocus --sync "$1"
    xdotool key alt+f
    sleep 0.5
    xdotool key "$2"
}
quit() {  # main window
    menu "$1" x
    local i c
    for ((i = 0; i < 50; i++)); do
        kill -0 $pid 2>/dev/null || break
        c=$(xdotool search --onlyvisible --name "^確認$" 2>/dev/null | head -1)
        if [ -n "$c" ]; then
            xdotool windowfocus --sync "$c"
            xdotool key Return
        fi
        sleep 0.1
    done
    for ((i = 0; i < 50; i++)); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && { echo "FAIL: the window did not close"; exit 1; }
    wait $pid
    pid=
}
