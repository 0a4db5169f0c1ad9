#!/usr/bin/env bash
# qelvarin-sim --runs and --sweep on the sample campaign: the Wilson interval
# of the own win rate, the warning when it is wide, how the battles were
# decided, and sweeps that leave the campaign folder untouched.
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
[ ! -s "$TMP/s400.err" ] || fail "warned over 400 runs: $(cat "$TMP/s400.err")"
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

# A hold-out decided by the clock: operation 3 of the bundled campaign puts the
# enemy on the clock; with a short limit the own side wins by the time limit.
"$BUILD/tools/qelvarin-data" build "$SRC/campaign" "$TMP/bundled" >/dev/null 2>&1 || fail "build of the bundled campaign"
"$SIM" --data "$TMP/bundled" --scenario 1 --operation 3 --runs 5 --sweep enemy.time_limit=40..40 \
    >"$TMP/clock.json" 2>/dev/null || fail "--sweep enemy.time_limit"
expect "$TMP/clock.json" 'd["values"][0]["decidedBy"] == [{"side": "own", "condition": "timeLimit", "runs": 5, "meanDecidedAt": 39.0}]'

# Bad sweeps fail with a message and exit 1.
for bad in "bogus=1..2" "enemy.units.flagship.ships=600..700" "enemy.units.flagship.ships=10..5" "own.time_limit=100..200"; do
    out=$("$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --runs 2 --sweep "$bad" 2>&1) && fail "--sweep $bad succeeded"
    grep -q "^qelvarin-sim: --sweep" <<<"$out" || fail "--sweep $bad: $out"
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "series and sweeps: ok"
