#!/usr/bin/env bash
# qelvarin-sim --campaign on the bundled campaign: a whole scenario played
# headless, the same output for the same seed, the end of a campaign whose
# next operation is missing, score files only when asked, and the series
# summary. Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
SIM="$BUILD/tools/qelvarin-sim"
DATA="$BUILD/campaign-data"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {
    python3 - "$1" "$2" <<'PY' || fail "$1: $2"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}
[ -f "$DATA/d1_1.dat" ] || { echo "FAIL: no compiled campaign in $DATA"; exit 1; }

# The single-operation scenario: fought once, then its epilogue ends it.
"$SIM" --data "$DATA" --scenario 2 --campaign --seed 5 >"$TMP/s2.json" || fail "scenario 2 exit status"
expect "$TMP/s2.json" 'len(d["operations"]) == 1 and d["end"] in ("complete", "lost")'
expect "$TMP/s2.json" 'd["end"] != "complete" or len(d["epilogueMemo"]) > 0'
expect "$TMP/s2.json" 'len(d["operations"][0]["memo"]) > 0 and d["operations"][0]["music"]'
expect "$TMP/s2.json" 'len(d["rosters"]) == 2 and d["rosters"][0][0]["name"] == "司令官"'

# The five-operation scenario: the same seed gives the same campaign.
"$SIM" --data "$DATA" --scenario 1 --campaign --seed 3 >"$TMP/a.json" || fail "scenario 1 exit status"
"$SIM" --data "$DATA" --scenario 1 --campaign --seed 3 >"$TMP/b.json"
cmp -s "$TMP/a.json" "$TMP/b.json" || fail "the same seed gave two campaigns"
expect "$TMP/a.json" '[o["operation"] for o in d["operations"]] == list(range(1, len(d["operations"]) + 1))'
expect "$TMP/a.json" 'all(o["outcome"] == "own" for o in d["operations"][:-1])'
expect "$TMP/a.json" '(d["end"] == "complete") == (len(d["operations"]) == 5 and d["operations"][-1]["outcome"] == "own")'
expect "$TMP/a.json" 'all(set(o) >= {"operation","outcome","decidedAt","points","growth","lossRates","hash","memo","music"} for o in d["operations"] if o["outcome"] == "own")'
ls "$DATA"/sc*.dat >/dev/null 2>&1 && fail "score files written without --write-scores"

# A won operation whose successor has no stage file ends the campaign there.
cp -r "$DATA" "$TMP/gap"
rm "$TMP/gap/d1_2.dat"
"$SIM" --data "$TMP/gap" --scenario 1 --campaign --seed 3 --write-scores >"$TMP/gap.json" || fail "gap exit status"
expect "$TMP/gap.json" 'd["operations"][0]["outcome"] != "own" or (d["end"] == "no-operation" and d["missingOperation"] == 2)'
python3 - "$TMP/gap.json" "$TMP/gap" <<'PY' || fail "--write-scores did not write the won operation's score file"
import json, os, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
won = d["operations"][0]["outcome"] == "own"
sys.exit(0 if os.path.exists(os.path.join(sys.argv[2], "sc1_1.dat")) == won else 1)
PY

# The series: every run ends somewhere, and the counts add up.
"$SIM" --data "$DATA" --scenario 1 --campaign --runs 10 >"$TMP/runs.json" || fail "series exit status"
expect "$TMP/runs.json" 'd["runs"] == 10 and sum(d["ends"].values()) == 10'
expect "$TMP/runs.json" 'd["completed"] + sum(d["lostAt"].values()) + sum(d["undecidedAt"].values()) == 10'

[ "$failures" -eq 0 ] || exit 1
echo "qelvarin-sim --campaign: all checks passed"
