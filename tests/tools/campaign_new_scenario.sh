#!/usr/bin/env bash
# The steps of the authoring guide for a new scenario work as written: copy
# the bundled sources, add scenario 3 of two operations, compile, make the
# assets and check in one `build`, see a failed build leave the folder as it
# was, round-trip byte for byte, read the story with --campaign, preview the
# map, and set up and fight each operation with qelvarin-sim.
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

out=$("$DATA" build mycampaign mydata 2>&1) || fail "build: $out"
grep -q "^check: OK" <<< "$out" || fail "build did not check: $out"
grep -q "^wrote mydata" <<< "$out" || fail "build does not say what it wrote: $out"

# A later build with a mistake stops with the place in the source and leaves
# the data as it was; what the game wrote into the folder (a save) survives
# good builds.
printf 'save' > mydata/s1.dat
before=$(cd mydata && md5sum ./* | md5sum)
sed -i 's/^\(units.flagship = { x = 1000, y = 1700, \)ships = 120/\1ships = 600/' mycampaign/scenario3/operation1.toml
out=$("$DATA" build mycampaign mydata 2>&1) && fail "build with 600 ships succeeded"
grep -qE "scenario3/operation1\.toml:[0-9]+:[0-9]+: 'ships' = 600 is outside 1\.\.500" <<< "$out" || fail "no source place: $out"
grep -q "mydata was left unchanged" <<< "$out" || fail "build does not say the folder is unchanged: $out"
[ "$before" = "$(cd mydata && md5sum ./* | md5sum)" ] || fail "a failed build changed mydata"
sed -i 's/ships = 600/ships = 120/' mycampaign/scenario3/operation1.toml
"$DATA" build mycampaign mydata > /dev/null 2>&1 || fail "build after the fix"
[ "$(cat mydata/s1.dat)" = "save" ] || fail "the build lost a file of the game folder"
rm mydata/s1.dat
[ -z "$(ls -A . | grep '^\.mydata')" ] || fail "temporary folders left behind: $(ls -A)"

# The separate steps still work: before the assets step, check names what is
# missing and how to make it.
"$DATA" compile mycampaign sepdata > /dev/null 2>&1 || fail "compile"
out=$("$DATA" check sepdata) && fail "check passed without music and icons"
grep -q "qelvarin-assets all" <<< "$out" || fail "check does not say how to make the assets: $out"
"$ASSETS" all mycampaign sepdata > /dev/null || fail "assets"
out=$("$DATA" check sepdata) || fail "check: $out"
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
# The story of the new scenario, in order, as --campaign prints it.
"$SIM" --data mydata --scenario 3 --campaign > story.json || fail "--campaign"
python3 - story.json mycampaign/scenario3/operation1.toml <<'EOF' || fail "the memo of --campaign lacks the briefing's texts"
import json, re, sys
story = json.dumps(json.load(open(sys.argv[1])), ensure_ascii=False)
src = open(sys.argv[2], encoding="utf-8").read()
first = re.search(r"^&02(.*)$", src, re.M).group(1)
assert first in story, first
EOF
# The map as a picture, when the preview program is built.
if [ -x "$BUILD/tools/qelvarin-preview" ]; then
    "$DATA" preview mydata --scenario 3 --operation 2 op2.png > /dev/null 2>&1 || fail "preview"
    [ -s op2.png ] || fail "no preview picture"
fi
echo "new scenario: guide steps work"

