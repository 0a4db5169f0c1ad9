#!/usr/bin/env bash
# qelvarin-sim on the sample campaign: the set-up JSON, a battle fought to
# its decision, the same hash for the same seed, the series summary, and
# clear failures for bad arguments. Arguments: build folder, source folder.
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
d = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}

"$SIM" --data "$SAMPLE" --scenario 1 --operation 1 --setup-only >"$TMP/setup.json" || fail "setup-only exit status"
expect "$TMP/setup.json" 'd["rosters"][0][0]["name"] == "司令官" and d["rosters"][0][0]["leadership"] == 120'
expect "$TMP/setup.json" 'd["units"][0][0]["shipCount"] == 120 and len(d["units"][0][0]["ships"]) == 120'
expect "$TMP/setup.json" 'd["initialFleetShips"][0] == sum(u["shipCount"] for u in d["units"][0][:5] if u["inUse"] == 1)'
expect "$TMP/setup.json" 'd["operationTime"] == 0 and d["outcome"] == -1 and len(d["shipTypes"]) == 8'
expect "$TMP/setup.json" 'all(s["alive"] == 1 for u in d["units"][1] if u["inUse"] == 1 for s in u["ships"])'

"$SIM" --data "$SAMPLE" --player 140,6,6,5 --setup-only --no-ships >"$TMP/p.json" || fail "--player"
expect "$TMP/p.json" 'd["rosters"][0][0]["attack"] == 6 and d["units"][0][0]["shipCount"] == 140 and "ships" not in d["units"][0][0]'

"$SIM" --data "$SAMPLE" --seed 7 --no-ships >"$TMP/a.json" || fail "battle exit status"
"$SIM" --data "$SAMPLE" --seed 7 --no-ships >"$TMP/b.json" || fail "battle exit status"
expect "$TMP/a.json" 'd["outcome"] in ("own", "enemy") and d["decidedAt"] is not None and d["hash"]'
expect "$TMP/a.json" 'd["points"] is None or isinstance(d["points"], int)'
cmp -s "$TMP/a.json" "$TMP/b.json" || fail "the same seed gave different results"

"$SIM" --data "$SAMPLE" --steps 10 --no-ships >"$TMP/short.json" || fail "--steps"
expect "$TMP/short.json" 'd["outcome"] == "undecided" and d["decidedAt"] is None and d["operationTime"] == 10'

"$SIM" --data "$SAMPLE" --runs 3 --seed 5 >"$TMP/runs.json" || fail "--runs"
expect "$TMP/runs.json" 'd["runs"] == 3 and d["ownWins"] + d["enemyWins"] + d["undecided"] == 3 and 0 <= d["ownWinRate"] <= 1'

# The invariants checked after every step change nothing of the result.
"$SIM" --data "$SAMPLE" --seed 7 --no-ships --check-invariants >"$TMP/checked.json" || fail "--check-invariants"
cmp -s "$TMP/a.json" "$TMP/checked.json" || fail "--check-invariants changed the battle"

for bad in "--data $SAMPLE --check-invariants --setup-only" "--data $TMP/nothing" "--data $SAMPLE --scenario 0" "--data $SAMPLE --operation 7" \
           "--data $SAMPLE --player 1,2,3" "--data $SAMPLE --bogus" ""; do
    # shellcheck disable=SC2086
    "$SIM" $bad >/dev/null 2>"$TMP/err.txt"
    rc=$?
    [ $rc -eq 1 ] || fail "'$bad' exit status $rc, want 1"
    [ -s "$TMP/err.txt" ] || fail "'$bad' printed no message"
done

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "qelvarin-sim: all checks passed"
