#!/usr/bin/env bash
# qelvarin-sim --orders on the sample campaign: a battle fought from a list of
# orders (the same list gives the same battle, the orders change it), orders
# the window could not give skipped with a warning, malformed files refused
# naming the entry; --replay refuses foreign and damaged files with a message.
# Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
SIM="$BUILD/tools/qelvarin-sim"
SAMPLE="$SRC/tests/data/sample"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect() {
    python3 - "$1" "$2" <<'PY' || fail "$2"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}

cat >"$TMP/orders.json" <<'JSON'
[
 {"tick": 0, "slot": 0, "order": "course", "x": 1200, "y": 1000},
 {"tick": 0, "slot": 0, "order": "attack", "on": true},
 {"tick": 0, "slot": 0, "order": "formation", "formation": "spread"},
 {"tick": 3, "slot": 1, "order": "command", "mode": "direct"},
 {"tick": 3, "slot": 1, "order": "course", "x": 1250, "y": 800},
 {"tick": 30, "slot": 0, "order": "split", "commander": 3, "ships": 40},
 {"tick": 31, "slot": 2, "order": "headingMode", "mode": "auto"},
 {"tick": 60, "slot": 3, "order": "attack", "on": true},
 {"tick": 60, "slot": 0, "order": "heading", "degrees": 400},
 {"tick": 60, "slot": 0, "order": "merge", "target": 4, "ships": 1},
 {"tick": 90, "slot": 2, "order": "merge", "target": 0, "ships": 40},
 {"tick": 91, "slot": 0, "order": "tracking", "on": true},
 {"tick": 92, "slot": 0, "order": "view", "x": 1900, "y": -5}
]
JSON
run() { "$SIM" --data "$SAMPLE" --no-ships "$@"; }
run --orders "$TMP/orders.json" >"$TMP/a.json" 2>"$TMP/a.err" || fail "orders run exit status"
run --orders "$TMP/orders.json" >"$TMP/b.json" 2>/dev/null
run >"$TMP/plain.json"
cmp -s "$TMP/a.json" "$TMP/b.json" || fail "the same orders gave another battle"
a_hash=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["hash"])' "$TMP/a.json")
p_hash=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["hash"])' "$TMP/plain.json")
[ "$a_hash" != "$p_hash" ] || fail "the orders changed nothing"
expect "$TMP/a.json" 'd["outcome"] in ("own", "enemy") and d["viewX"] == 2000 - d["viewWidth"] and d["viewY"] == 0'
expect "$TMP/a.json" 'd["tracking"] == 0 and d["units"][0][0]["formation"] == 2'
# The split fleet joined back whole: slot 2 is out of play again.
expect "$TMP/a.json" 'd["units"][0][2]["inUse"] == 0'
grep -q 'entry 7 (attack at tick 60, slot 3) skipped: fleet 3 is not in play' "$TMP/a.err" || fail "skipped fleet warning"
grep -q 'entry 8 (heading at tick 60, slot 0) skipped: degrees 400 is outside 0..360' "$TMP/a.err" ||
    fail "out-of-range warning"
grep -q 'entry 9 (merge at tick 60, slot 0) skipped: fleet 0 cannot join fleet 4' "$TMP/a.err" || fail "merge warning"
[ "$(grep -c skipped "$TMP/a.err")" -eq 3 ] || fail "only the three orders are skipped"

# Without --orders the own fleets are delegated; with an empty list the
# flagship fleet stays under direct command as the set-up leaves it.
echo '[]' >"$TMP/empty.json"
run --orders "$TMP/empty.json" >"$TMP/empty.out"
run --player-direct >"$TMP/direct.out"
expect "$TMP/empty.out" 'd["units"][0][0]["direct"] == 1 and d["units"][0][1]["direct"] == 0'
cmp -s "$TMP/empty.out" "$TMP/direct.out" || fail "an empty list is not the flagship fleet under direct command"

# Malformed files: refused, naming the entry.
bad() {  # bad CONTENT EXPECTED-MESSAGE
    printf '%s' "$1" >"$TMP/bad.json"
    run --orders "$TMP/bad.json" >/dev/null 2>"$TMP/bad.err"
    status=$?
    if [ $status -ne 1 ]; then
        fail "exit status $status for $1"
    elif ! grep -qF "$2" "$TMP/bad.err"; then
        fail "message for $1: $(cat "$TMP/bad.err")"
    fi
}
bad '{"tick": 0}' 'bad.json: not a JSON array of orders'
bad '[{"tick": 0, "slot": 0, "order": "course", "x": 1}]' 'entry 0: "y" is missing'
bad '[{"tick": 5, "slot": 0, "order": "attack", "on": true}, {"tick": 2, "slot": 0, "order": "attack", "on": true}]' \
    'entry 1: tick 2 comes before'
bad '[{"tick": 0, "slot": 0, "order": "fly"}]' 'entry 0: unknown order "fly"'
bad '[{"tick": 0, "slot": 0, "order": "pause", "on": true}]' 'entry 0: unknown order "pause"'
bad '[{"tick": -1, "slot": 0, "order": "attack", "on": true}]' 'entry 0: "tick" -1 is outside'
bad '[{"tick": 0, "slot": 0, "order": "formation", "formation": "wedge"}]' 'entry 0: "formation" "wedge"'
bad '[{"tick": 0, "slot": "F", "order": "attack", "on": true}]' 'entry 0: "slot" is not a whole number'
bad '[{"tick": 0, "slot": 0, "order": "attack", "on": 1}' 'not JSON'
# Numbers beyond what the reader holds: too large for a double, or for a signed value.
bad '1e400' 'bad.json: not JSON'
bad "[{\"tick\": 0, \"slot\": 0, \"order\": \"attack\", \"on\": true}, {\"tick\": 1, \"slot\": 0, \"order\": \"course\", \"x\": 1$(printf '0%.0s' $(seq 400)), \"y\": 0}]" \
    'bad.json: entry 1: "x": not JSON: [json.exception.out_of_range.406] number overflow'
bad '[{"tick": 1e400, "slot": 0, "order": "attack", "on": true}]' 'entry 0: "tick": not JSON'
bad '[{"tick": 18446744073709551615, "slot": 0, "order": "attack", "on": true}]' \
    'entry 0: "tick" 18446744073709551615 is outside'
bad '[{"tick": 0, "slot": 9223372036854775808, "order": "attack", "on": true}]' 'entry 0: "slot" 9223372036854775808 is outside'
run --orders "$TMP/missing.json" >/dev/null 2>&1 && fail "missing orders file accepted"

# Replays that are not replays.
replay_bad() {  # FILE EXPECTED-MESSAGE
    "$SIM" --replay "$1" >"$TMP/r.out" 2>"$TMP/r.err"
    status=$?
    [ $status -eq 2 ] || fail "--replay $1: exit status $status"
    grep -qF "$2" "$TMP/r.err" || fail "--replay $1 message: $(cat "$TMP/r.err")"
    [ ! -s "$TMP/r.out" ] || fail "--replay $1 printed a result"
}
printf 'hello' >"$TMP/foreign.qrp"
replay_bad "$TMP/foreign.qrp" 'foreign.qrp: not a Qelvarin replay'
printf 'QELVRPL\032\002\000\000\000\000\000\000\000\000\000' >"$TMP/newer.qrp"
replay_bad "$TMP/newer.qrp" 'version 2, this program reads version 1'
printf 'QELVRPL\032\001\000\020\000\000\000\000\000\000\000xx' >"$TMP/damaged.qrp"
replay_bad "$TMP/damaged.qrp" 'damaged'
replay_bad "$SAMPLE/d1_1.dat" 'not a Qelvarin replay'
replay_bad "$TMP/none.qrp" 'none.qrp'

[ $failures -eq 0 ] && echo "sim_orders: all passed"
exit $((failures > 0))
