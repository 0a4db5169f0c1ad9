#!/usr/bin/env bash
# qelvarin-sim --record: a simulated battle written as a replay. The replay of
# a battle verifies with --replay and ends in the battle's own state; the
# battle of one seed of a series is the same file as that seed fought alone;
# orders and the invariant checks are recorded as fought; the game plays the
# file to its end, verified; wrong combinations are refused with their
# messages. Arguments: build folder, source folder.
# shellcheck source=lib/sim.bash
source "$(dirname "$0")/lib/sim.bash"
GAME="$BUILD/qelvarin"
game_pid=
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; rm -rf "$TMP"' EXIT
field() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"; }

# verified REPLAY BATTLE-JSON: the replay verifies and ends where the battle ended.
verified() {
    "$SIM" --replay "$1" --no-ships >"$TMP/v.json" || fail "$1 does not verify"
    [ "$(field "$TMP/v.json" 'd["verified"]')" = True ] || fail "$1: not verified"
    for f in 'd["hash"]' 'd["outcome"]' 'd["decidedAt"]'; do
        [ "$(field "$TMP/v.json" "$f")" = "$(field "$2" "$f")" ] || fail "$1: $f differs from the battle's"
    done
}

# One battle, recorded.
"$SIM" --data "$SAMPLE" --seed 7 --no-ships --record "$TMP/seed7.qrp" >"$TMP/seed7.json" 2>"$TMP/seed7.err" ||
    fail "--record exit status"
[ "$(field "$TMP/seed7.json" 'd["recorded"]["seed"], d["recorded"]["file"]')" = "(7, '$TMP/seed7.qrp')" ] ||
    fail "the JSON does not name the recording"
grep -qxF "recorded seed 7 in $TMP/seed7.qrp (watch it with qelvarin --replay $TMP/seed7.qrp)" "$TMP/seed7.err" ||
    fail "no note of the recording: $(cat "$TMP/seed7.err")"
verified "$TMP/seed7.qrp" "$TMP/seed7.json"
"$SIM" --data "$SAMPLE" --seed 7 --no-ships >"$TMP/plain.json"
[ "$(field "$TMP/plain.json" 'd["hash"]')" = "$(field "$TMP/seed7.json" 'd["hash"]')" ] ||
    fail "recording changed the battle"

# The same seed chosen from a series, and with the invariants checked: the same file.
"$SIM" --data "$SAMPLE" --seed 5 --runs 4 --record "$TMP/series.qrp" --record-seed 7 >"$TMP/series.json" 2>/dev/null ||
    fail "--runs --record-seed exit status"
cmp -s "$TMP/seed7.qrp" "$TMP/series.qrp" || fail "seed 7 of a series recorded another battle than seed 7 alone"
[ "$(field "$TMP/series.json" 'd["recorded"]["seed"]')" = 7 ] || fail "the series JSON does not name the seed"
"$SIM" --data "$SAMPLE" --seed 7 --check-invariants --record "$TMP/checked.qrp" >/dev/null 2>&1
cmp -s "$TMP/seed7.qrp" "$TMP/checked.qrp" || fail "--check-invariants changed the recording"

# A battle with orders: the orders are in the replay, which verifies.
cat >"$TMP/orders.json" <<'JSON'
[
 {"tick": 0, "slot": 0, "order": "course", "x": 1200, "y": 1000},
 {"tick": 0, "slot": 0, "order": "attack", "on": true},
 {"tick": 30, "slot": 0, "order": "split", "commander": 3, "ships": 40},
 {"tick": 60, "slot": 3, "order": "attack", "on": true}
]
JSON
"$SIM" --data "$SAMPLE" --seed 3 --no-ships --orders "$TMP/orders.json" --record "$TMP/orders.qrp" \
    >"$TMP/orders-battle.json" 2>/dev/null || fail "--orders --record exit status"
verified "$TMP/orders.qrp" "$TMP/orders-battle.json"

# Wrong combinations and an unwritable file: exit status 1 and the message.
rows=(
    "--runs 3 --record $TMP/x.qrp|qelvarin-sim: --record with --runs needs --record-seed N, the seed of the battle to record (1 .. 3)"
    "--runs 3 --record $TMP/x.qrp --record-seed 9|qelvarin-sim: --record-seed 9 is not one of the seeds 1 .. 3"
    "--seed 2 --record $TMP/x.qrp --record-seed 3|qelvarin-sim: --record-seed goes with --runs; one battle is recorded with its --seed"
    "--record-seed 3|qelvarin-sim: --record-seed goes with --record FILE"
    "--campaign --record $TMP/x.qrp|qelvarin-sim: --record goes with one battle or --runs, not with --campaign, --sweep or --setup-only"
    "--setup-only --record $TMP/x.qrp|qelvarin-sim: --record goes with one battle or --runs, not with --campaign, --sweep or --setup-only"
    "--steps 5 --record $TMP/no/x.qrp|qelvarin-sim: the replay was not written: $TMP/no/x.qrp: cannot create a temporary file: No such file or directory"
)
expect_refusals "${rows[@]}"
[ ! -e "$TMP/x.qrp" ] || fail "a refused recording wrote its file"

# The game plays the recording to its end (no display: Qt's offscreen platform;
# the game's speed setting at its fastest).
if [ -x "$GAME" ]; then
    mkdir -p "$TMP/game" "$TMP/run"
    cp "$SAMPLE"/* "$TMP/game/"
    printf '0\r\n0\r\n' >"$TMP/game/s91.dat"
    chmod 700 "$TMP/run"
    QT_QPA_PLATFORM=offscreen QEL_NO_AUDIO=1 XDG_RUNTIME_DIR="$TMP/run" HOME="$TMP/run" \
        "$GAME" --data "$TMP/game" --replay "$TMP/orders.qrp" >/dev/null 2>"$TMP/game.err" &
    game_pid=$!
    for ((i = 0; i < 600; i++)); do
        grep -q "^qelvarin: replay: " "$TMP/game.err" && break
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
    grep -qxF "qelvarin: replay: リプレイ終了 (検証一致)" "$TMP/game.err" ||
        fail "the game did not play the recording to a verified end: $(cat "$TMP/game.err")"
fi

finish "sim record: recorded battles verify and play"
