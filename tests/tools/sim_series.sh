#!/usr/bin/env bash
# qelvarin-sim --runs and --sweep on the sample campaign: the Wilson interval
# of the own win rate, the warning when it is wide, how the battles were
# decided, and sweeps of one key and grids of two that leave the campaign
# folder untouched.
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

# expect FILE PYTHON-EXPRESSION: true over the parsed JSON `d`.
expect() {
    python3 - "$1" "$2" <<'PY' || fail "$2"
import json, sys
from math import sqrt
d = json.load(open(sys.argv[1], encoding="utf-8"))
def wilson(w, n, z=1.96):
    p = w / n
    c = (p + z * z / (2 * n)) / (1 + z * z / n)
    h = z / (1 + z * z / n) * sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    return max(0, c - h), min(1, c + h)
def close(a, b):
    return all(abs(x - y) < 1e-9 for x, y in zip(a, b))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}

# A short series: the interval is the Wilson interval of its wins, wide, and said to be.
"$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 10 >"$TMP/s20.json" 2>"$TMP/s20.err" || fail "--runs 20 exit status"
expect "$TMP/s20.json" 'close(d["ownWinRate95"], wilson(d["ownWins"], d["runs"]))'
expect "$TMP/s20.json" 'd["ownWinRate95"][0] <= d["ownWinRate"] <= d["ownWinRate95"][1]'
grep -qE "^warning: the own win rate [0-9]+ % has a 95 % interval of [0-9]+–[0-9]+ % \(±[0-9]+ points\); about [0-9]+ runs would narrow it to ±10 points" "$TMP/s20.err" ||
    fail "no warning about the wide interval: $(cat "$TMP/s20.err")"
# Every decided battle is counted once under its side and condition.
expect "$TMP/s20.json" 'sum(e["runs"] for e in d["decidedBy"]) == d["ownWins"] + d["enemyWins"]'
expect "$TMP/s20.json" 'sum(e["runs"] for e in d["decidedBy"] if e["side"] == "own") == d["ownWins"]'
expect "$TMP/s20.json" 'all(e["condition"] in ("flagship", "battery", "allFleets", "timeLimit") for e in d["decidedBy"])'
expect "$TMP/s20.json" 'abs(sum(e["runs"] * e["meanDecidedAt"] for e in d["decidedBy"]) / sum(e["runs"] for e in d["decidedBy"]) - d["meanDecidedAt"]) < 1e-6'

# Enough runs: no warning; the number the warning gave really narrows the interval.
need=$(sed -nE 's/.*about ([0-9]+) runs.*/\1/p' "$TMP/s20.err")
"$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 400 >"$TMP/s400.json" 2>"$TMP/s400.err" || fail "--runs 400"
expect "$TMP/s400.json" 'd["ownWinRate95"][1] - d["ownWinRate95"][0] <= 0.2'
! grep -q "^warning" "$TMP/s400.err" || fail "warned over 400 runs: $(cat "$TMP/s400.err")"
[ -n "$need" ] && [ "$need" -gt 10 ] && [ "$need" -le 400 ] || fail "runs suggested: '$need'"

# Sweeps: one row per value with its interval, the folder itself unchanged.
before=$(cd "$SAMPLE" && md5sum ./* | md5sum)
"$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 30 --sweep enemy.units.flagship.ships=20..120/50 \
    >"$TMP/sweep.json" 2>/dev/null || fail "--sweep exit status"
expect "$TMP/sweep.json" '[r["value"] for r in d["values"]] == [20, 70, 120] and d["sweep"] == "enemy.units.flagship.ships"'
expect "$TMP/sweep.json" 'all(close(r["ownWinRate95"], wilson(r["ownWins"], r["runs"])) and r["runs"] == 30 for r in d["values"])'
# A weaker enemy flagship is never harder to beat.
expect "$TMP/sweep.json" 'd["values"][0]["ownWinRate"] >= d["values"][-1]["ownWinRate"]'
[ "$before" = "$(cd "$SAMPLE" && md5sum ./* | md5sum)" ] || fail "the sweep changed the campaign folder"
# The same value swept equals the plain series on the unchanged folder.
"$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 30 >"$TMP/plain.json" 2>/dev/null
ships=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["units"][1][0]["shipCount"])' \
    <("$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --setup-only --no-ships))
"$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 30 --sweep "enemy.units.flagship.ships=$ships..$ships" \
    >"$TMP/same.json" 2>/dev/null
python3 - "$TMP/plain.json" "$TMP/same.json" <<'PY' || fail "a sweep over the file's own value differs from the plain series"
import json, sys
a = json.load(open(sys.argv[1])); b = json.load(open(sys.argv[2]))["values"][0]
sys.exit(0 if a["ownWins"] == b["ownWins"] and a["decidedBy"] == b["decidedBy"] else 1)
PY

# A grid of two keys: a row per pair of values, the first key outer; the
# column of the second key's own value is the one-key sweep of the first;
# values past the player's leadership are marked per key; --jobs does not
# change a byte of the output.
own=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["units"][0][0]["shipCount"])' \
    <("$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --setup-only --no-ships))
grid=(--data "$SAMPLE" --scenario 1 --operation 1 --runs 6 --sweep enemy.units.flagship.ships=20..120/50
    --sweep "own.units.flagship.ships=$own..$((own + 60))/60")
"$SIM" "${grid[@]}" --jobs 1 >"$TMP/grid1.json" 2>"$TMP/grid1.err" || fail "grid exit status: $(cat "$TMP/grid1.err")"
"$SIM" "${grid[@]}" --jobs 2 >"$TMP/grid2.json" 2>"$TMP/grid2.err" || fail "grid --jobs 2 exit status"
cmp -s "$TMP/grid1.json" "$TMP/grid2.json" && cmp -s "$TMP/grid1.err" "$TMP/grid2.err" || fail "the grid differs with --jobs 2"
expect "$TMP/grid1.json" "d['sweep'] == ['enemy.units.flagship.ships', 'own.units.flagship.ships'] and 'value' not in d['values'][0]"
expect "$TMP/grid1.json" "[(r['a'], r['b']) for r in d['values']] == [(a, b) for a in (20, 70, 120) for b in ($own, $own + 60)]"
expect "$TMP/grid1.json" 'all(close(r["ownWinRate95"], wilson(r["ownWins"], r["runs"])) and r["runs"] == 6 for r in d["values"])'
"$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 6 --sweep enemy.units.flagship.ships=20..120/50 \
    >"$TMP/column.json" 2>/dev/null || fail "one-key sweep for the grid's column"
python3 - "$TMP/grid1.json" "$TMP/column.json" "$own" <<'PY' || fail "the grid's column at the file's own value differs from the one-key sweep"
import json, sys
g = json.load(open(sys.argv[1])); c = json.load(open(sys.argv[2])); own = int(sys.argv[3])
col = [{k: v for k, v in r.items() if k not in ("a", "b")} for r in g["values"] if r["b"] == own]
one = [{k: v for k, v in r.items() if k != "value"} for r in c["values"]]
sys.exit(0 if col == one else 1)
PY
# The player's leadership (120 by default) caps the own flagship's ships.
if [ $((own + 60)) -gt 120 ]; then
    expect "$TMP/grid1.json" "all(r.get('cappedTo', {}).get('b') == 120 for r in d['values'] if r['b'] > 120)"
    expect "$TMP/grid1.json" "d['cap']['b'] == {'value': 120, 'setBy': \"the player's leadership, set by --player\"}"
    grep -qxF "note: --sweep own.units.flagship.ships: values above 120 (the player's leadership, set by --player) are cut to 120 at the start of the battle, so they fight the same battle" \
        "$TMP/grid1.err" || fail "no note on the own flagship's cap: $(cat "$TMP/grid1.err")"
fi
[ "$before" = "$(cd "$SAMPLE" && md5sum ./* | md5sum)" ] || fail "the grid changed the campaign folder"

# A hold-out decided by the clock: operation 3 of the bundled campaign puts the
# enemy on the clock; with a short limit the own side wins by the time limit.
"$BUILD/tools/qelvarin-data" build "$SRC/campaign" "$TMP/bundled" >/dev/null 2>&1 || fail "build of the bundled campaign"
"$SIM" --data "$TMP/bundled" --scenario 1 --operation 3 --runs 5 --sweep enemy.time_limit=40..40 \
    >"$TMP/clock.json" 2>/dev/null || fail "--sweep enemy.time_limit"
expect "$TMP/clock.json" 'd["values"][0]["decidedBy"] == [{"side": "own", "condition": "timeLimit", "runs": 5, "meanDecidedAt": 40.0}]'

# An own objective the computer does not aim at: operation 2 of the bundled
# campaign is also won by destroying enemy battery 2. --runs, --sweep and
# --campaign name it in the JSON and once on standard error; a series fought
# with orders does not (the orders are the author's plan).
note="the own side can win by destroying enemy.units.battery2, which the computer-commanded own fleets do not aim at (they engage the nearest enemy unit); the win rate is of a battle fought without that aim. To balance the operation as a player fights it, attack the battery with --orders (see the authoring guide, section 7)"
want_u='[{"condition": "battery", "target": "enemy.units.battery2"}]'
"$SIM" --data "$TMP/bundled" --scenario 1 --operation 2 --runs 3 --steps 60 >"$TMP/u.json" 2>"$TMP/u.err"
expect "$TMP/u.json" "d['unpursuedObjectives'] == $want_u"
grep -qxF "note: $note" "$TMP/u.err" || fail "--runs: no note on the battery objective: $(cat "$TMP/u.err")"
"$SIM" --data "$TMP/bundled" --scenario 1 --operation 2 --runs 2 --steps 60 --sweep enemy.units.battery2.ships=20..40/20 \
    >"$TMP/us.json" 2>"$TMP/us.err"
expect "$TMP/us.json" "d['unpursuedObjectives'] == $want_u"
[ "$(grep -cxF "note: $note" "$TMP/us.err")" = 1 ] || fail "--sweep: the note is not given once: $(cat "$TMP/us.err")"
"$SIM" --data "$TMP/bundled" --scenario 1 --campaign --runs 3 >"$TMP/uc.json" 2>"$TMP/uc.err"
expect "$TMP/uc.json" "d['unpursuedObjectives'] == [{'operation': 2, 'condition': 'battery', 'target': 'enemy.units.battery2'}] or d['ends'].get('lost', 0) == 3"
grep -qxF "note: operation 2: $note" "$TMP/uc.err" || fail "--campaign --runs: no note: $(cat "$TMP/uc.err")"
echo '[{"tick": 0, "slot": 0, "order": "attack", "on": true}]' >"$TMP/attack.json"
"$SIM" --data "$TMP/bundled" --scenario 1 --operation 2 --runs 2 --steps 60 --orders "$TMP/attack.json" >"$TMP/uo.json" 2>"$TMP/uo.err"
expect "$TMP/uo.json" '"unpursuedObjectives" not in d'
! grep -q "^note:" "$TMP/uo.err" || fail "a note with --orders"
"$SIM" --data "$TMP/bundled" --scenario 1 --operation 1 --runs 2 --steps 60 >"$TMP/u1.json" 2>"$TMP/u1.err"
expect "$TMP/u1.json" '"unpursuedObjectives" not in d'

# Grids refused: a third key, the same key twice, too many pairs.
rows=(
    "--sweep own.time_limit=1..2 --sweep enemy.time_limit=1..2 --sweep own.units.flagship.x=1..2|qelvarin-sim: --sweep is given at most twice (a grid of two keys)"
    "--sweep enemy.units.flagship.ships=10..20 --sweep enemy.units.flagship.ships=30..40|qelvarin-sim: --sweep: the two keys of a grid must differ"
    "--sweep enemy.units.flagship.ships=1..200 --sweep own.units.flagship.x=1..3|qelvarin-sim: --sweep: a grid of at most 400 pairs of values, not 200 × 3 = 600; take a larger step"
)
for row in "${rows[@]}"; do
    # shellcheck disable=SC2086
    "$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 2 ${row%%|*} >/dev/null 2>"$TMP/err.txt" && fail "'${row%%|*}' succeeded"
    [ "$(tail -n 1 "$TMP/err.txt")" = "${row#*|}" ] || fail "'${row%%|*}': $(tail -n 1 "$TMP/err.txt")"
done

# Bad sweeps fail with a message and exit 1.
for bad in "bogus=1..2" "enemy.units.flagship.ships=600..700" "enemy.units.flagship.ships=10..5" "own.time_limit=100..200" \
    "commanders.own.1.attack=1..9" "enemy.units.flagship.ships=1..99999999999"; do
    out=$("$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 2 --sweep "$bad" 2>&1) && fail "--sweep $bad succeeded"
    grep -q "^qelvarin-sim: --sweep" <<<"$out" || fail "--sweep $bad: $out"
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "series and sweeps: ok"
