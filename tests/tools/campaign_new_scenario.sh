#!/usr/bin/env bash
# The steps of the authoring guide for a new scenario work as written: copy
# the bundled sources, add scenario 3 of two operations, compile, make the
# assets, check, round-trip byte for byte, and set up and fight each
# operation with qelvarin-sim.
# Arguments: build dir, source dir.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
DATA="$BUILD/tools/qelvarin-data"
ASSETS="$BUILD/tools/qelvarin-assets"
SIM="$BUILD/tools/qelvarin-sim"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$TMP"
cp -r "$SRC/campaign" mycampaign
mkdir mycampaign/scenario3
cp mycampaign/scenario1/scenario.toml mycampaign/scenario3/
cp mycampaign/scenario1/operation1.toml mycampaign/scenario1/operation2.toml mycampaign/scenario3/
# Edits a newcomer makes: a title of its own, the second operation keeps the
# first one's terrain, and its epilogue ends the campaign.
sed -i 's/^title = .*/title = "試験航路"/' mycampaign/scenario3/scenario.toml
python3 - mycampaign/scenario3/operation2.toml <<'EOF'
import re, sys
p = sys.argv[1]
s = open(p, encoding="utf-8").read()
s = re.sub(r"terrain = '''.*?'''\n", "", s, count=1, flags=re.S)
i = s.rfind("&99")
s = s[:i] + "&06\n" + s[i:]
open(p, "w", encoding="utf-8").write(s)
EOF

"$DATA" compile mycampaign mydata > /dev/null || fail "compile"
# Before the assets step, check names what is missing and how to make it.
out=$("$DATA" check mydata) && fail "check passed without music and icons"
grep -q "qelvarin-assets all" <<< "$out" || fail "check does not say how to make the assets: $out"
"$ASSETS" all mycampaign mydata || fail "assets"
out=$("$DATA" check mydata) || fail "check: $out"
[ "$out" = "OK" ] || fail "check printed: $out"
for f in c3.dat un3.dat d3_1.dat d3_2.dat m3_1.dat e3_1_1.dat e3_2_2.dat; do
    [ -f "mydata/$f" ] || fail "missing $f"
done
[ ! -f mydata/m3_2.dat ] || fail "an operation without terrain wrote a terrain file"

# The dump of the terrain shows the rows as the source picture has them.
"$DATA" dump mydata/m3_1.dat > terrain.json || fail "dump of the terrain"
python3 - terrain.json mycampaign/scenario3/operation1.toml <<'EOF' || fail "terrain rows differ from the picture"
import json, re, sys
rows = json.load(open(sys.argv[1]))["rows"]
src = open(sys.argv[2], encoding="utf-8").read()
picture = re.search(r"terrain = '{3}\n(.*?)'{3}", src, re.S).group(1).split()
assert rows == picture, (rows[:3], picture[:3])
EOF

# compile -> decompile -> compile gives the same bytes.
"$DATA" decompile mydata back > /dev/null 2>&1 || fail "decompile"
"$DATA" compile back again > /dev/null || fail "compile of the decompiled sources"
for f in mydata/*.dat; do
    cmp -s "$f" "again/$(basename "$f")" || fail "$(basename "$f") differs after the round trip"
done
[ "$(ls mydata/*.dat | wc -l)" -eq "$(ls again/*.dat | wc -l)" ] || fail "file counts differ"

# Each operation sets up and is fought to a decision.
for k in 1 2; do
    "$SIM" --data mydata --scenario 3 --operation $k --setup-only --no-ships > setup$k.json ||
        fail "setup of operation $k"
    "$SIM" --data mydata --scenario 3 --operation $k --runs 5 --no-ships > runs$k.json ||
        fail "runs of operation $k"
    python3 - setup$k.json runs$k.json $k <<'EOF' || fail "sim output of operation $k"
import json, sys
setup = json.load(open(sys.argv[1]))
runs = json.load(open(sys.argv[2]))
k = int(sys.argv[3])
assert setup["operation"] == k and setup["operationCount"] == 2, setup["operationCount"]
assert setup["units"][0][0]["inUse"] == 1
assert runs["runs"] == 5 and runs["ownWins"] + runs["enemyWins"] + runs["undecided"] == 5
EOF
done
echo "new scenario: guide steps work"
