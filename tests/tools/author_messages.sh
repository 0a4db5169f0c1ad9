#!/usr/bin/env bash
# What qelvarin-data tells an author, word for word: each case edits a copy of
# the bundled sources (or of the folder built from them), runs build or check,
# and expects the exit status and one exact line of the output. Errors stop a
# build; warnings (advice) are printed and the build goes on.
# Arguments: build dir, source dir.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
DATA="$BUILD/tools/qelvarin-data"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cd "$TMP"
failures=0

# case NAME FILE SED COMMAND EXIT LINE: edits src/FILE with SED (when FILE is not
# "-"), runs COMMAND ("build": build src into out; "check": check a built folder
# after SED ran in it as a shell command), and wants EXIT and LINE among the output.
case_() {
    local name=$1 file=$2 edit=$3 command=$4 want=$5 line=$6 out rc=0
    rm -rf src out
    cp -r "$SRC/campaign" src
    if [ "$command" = build ]; then
        sed -i -e "$edit" "src/$file"
        out=$("$DATA" build src out 2>&1) || rc=$?
    else
        "$DATA" build src out > /dev/null 2>&1
        (cd out && eval "$edit")
        out=$("$DATA" check out 2>&1) || rc=$?
    fi
    if [ "$rc" -ne "$want" ]; then
        echo "FAIL [$name]: exit $rc, expected $want; output:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    elif ! grep -qxF -- "$line" <<< "$out"; then
        echo "FAIL [$name]: no line reads: $line" >&2
        echo "output:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    fi
}
line_of() { grep -n -m1 -E -- "$2" "$SRC/campaign/$1" | cut -d: -f1; }

sc=scenario1/scenario.toml
op1=scenario1/operation1.toml
op2=scenario1/operation2.toml
lead=$(line_of $sc '^leadership = 100')
case_ "advice warns and does not stop the build" $sc "${lead}s/100/600/" build 0 \
    "src/$sc:$lead:14: warning: 'leadership' = 600 is outside the advised 0..500 (advice: nobody can lead more than 500 ships; the game accepts 0..10000)"

epi=$(line_of $op2 "^epilogue = ")
case_ "a text with no screen shown is advice, and says what the game does" $op2 "$((epi + 1))d" build 0 \
    "e1_2_2.dat: record 2: warning: writes text while no screen is shown: the game brings up the star-map panel here to show it (start the script with \"&04\" to choose the scene yourself) [source: $op2:$((epi + 2)) (epilogue)]"

text=$((epi + 3))
case_ "full-width command characters are named" $op2 "${text}s/^&02/＆０２/" build 1 \
    "e1_2_2.dat: record 3: unknown script command '＆０２' (full-width characters: write the half-width '&02') [source: $op2:$text (epilogue)]"
case_ "a one-digit command" $op2 "${text}s/^&02/\\&2/" build 1 \
    "e1_2_2.dat: record 3: unknown script command '&2' (did you mean '&02'? commands have two digits) [source: $op2:$text (epilogue)]"
case_ "a script record named by its line in the source, blank lines and all" $op2 \
    "$((text - 1))s/\$/\\n/; ${text}s/^&02/\\&15/" build 1 \
    "e1_2_2.dat: record 3: unknown script command '&15' (known: &01..&08, &10, &11, &12, &14, &99) [source: $op2:$((text + 1)) (epilogue)]"
long=$(printf 'あ%.0s' $(seq 1 130))
case_ "too long text suggests a click between the halves" $op2 "${text}s/.*/\&02$long/" build 1 \
    "src/$op2:$text:1: epilogue: 263 bytes in Shift-JIS, at most 255: shorten it by 8 bytes (a full-width character takes 2), or split it into two \"&02\" lines with a line \"&01\" (wait for a click) between them"

flag=$(line_of $op1 '^units.flagship')
case_ "a deleted flagship names the key the author writes" $op1 "${flag}d" build 1 \
    "d1_1.dat: unit[0][0].inUse: the own flagship fleet is not in play: every operation needs an own flagship fleet (units.flagship in [own], with in_use left out or true) [source: $op1 [own] units.flagship]"
key=$(line_of $op1 '^fleet_ship_type')
case_ "a misspelt key gets a did-you-mean" $op1 "${key}s/fleet_ship_type/fleet_shiptype/" build 1 \
    "src/$op1:$key:18: unknown key 'fleet_shiptype'; did you mean 'fleet_ship_type'? (allowed here: flagship, all_fleets, batteries, on_clock, time_limit, fleet_ship_type, battery_ship_type, units)"
case_ "a full-width key is named as such" $op1 "${key}s/fleet_ship_type/\"ｆｌｅｅｔ_ship_type\"/" build 1 \
    "src/$op1:$key:21: unknown key 'ｆｌｅｅｔ_ship_type'; full-width characters: write 'fleet_ship_type' (allowed here: flagship, all_fleets, batteries, on_clock, time_limit, fleet_ship_type, battery_ship_type, units)"

# A missing stage file is one problem: the commander who joins in its scripts
# is not reported again as unavailable later.
case_ "a missing stage file is reported once" - "rm d1_2.dat" check 1 \
    "d1_2.dat: -: missing: operation 2 of 5 has no stage file [source: $op2]"
rm -rf src out; cp -r "$SRC/campaign" src; "$DATA" build src out > /dev/null 2>&1; rm out/d1_2.dat
if [ "$("$DATA" check out | wc -l)" -ne 1 ]; then
    echo "FAIL [a missing stage file is reported once]: more than one line:" >&2
    "$DATA" check out >&2 || true
    failures=$((failures + 1))
fi

# ---- lint: advice on what is likely a mistake; the build goes on ----
fleet1=$(line_of $op1 '^units.fleet1')
case_ "units stacked at the start" $op1 "${fleet1}s/x = 650, y = 1550/x = 1010, y = 1690/" build 0 \
    "d1_1.dat: unit[0][1].x: warning: the own fleet1 starts 14 from the own flagship: their ships overlap (set them at least 60 apart) [source: $op1 [own] units.fleet1.x]"
enemy=$(grep -n -E '^units.flagship' "$SRC/campaign/$op1" | sed -n 2p | cut -d: -f1)
case_ "a unit within firing range of an enemy at the start" $op1 "${enemy}s/y = 350/y = 1500/" build 0 \
    "d1_1.dat: unit[1][0].x: warning: the enemy's flagship starts 200 from the own flagship, within firing range (280): they fire from the first moment [source: $op1 [enemy] units.flagship.x]"
limit=$(line_of $op1 '^time_limit')
case_ "a time limit without the clock" $op1 "${limit}s/time_limit = 0/time_limit = 300/" build 0 \
    "d1_1.dat: timeLimit[0]: warning: 300 decides nothing: this side is not on the clock (set on_clock = true, or leave time_limit out) [source: $op1 [own] time_limit]"
case_ "a click wait with nothing shown" $op2 "$((epi + 1)),$((epi + 3))d" build 0 \
    "e1_2_2.dat: record 1: warning: waits for a click while no screen is shown: the game brings up the star-map panel here to show it (start the script with \"&04\" to choose the scene yourself) [source: $op2:$((epi + 1)) (epilogue)]"
case_ "a scenario title the list cuts" $sc 's/^title = "\(.*\)"/title = "\1とても長い題名のシナリオでございます"/' build 0 \
    "src/$sc:2:9: warning: the title 'ケルヴァリン回廊戦記とても長い題名のシナリオでございます' is longer than the new-game dialog's scenario list shows (about 22 full-width characters): players read 'ケルヴァリン回廊戦記とても長い題名のシナリオ'"

# A swept value past the cap that applies to it fights the cap's battle: said once.
rm -rf src out; cp -r "$SRC/campaign" src; "$DATA" build src out > /dev/null 2>&1
want="note: --sweep enemy.units.flagship.ships: values above 180 (commander 1's leadership) are cut to 180 at the start of the battle, so they fight the same battle"
out=$("$BUILD/tools/qelvarin-sim" --data out --scenario 1 --operation 5 --runs 2 \
    --sweep enemy.units.flagship.ships=170..190/10 2>&1 > sweep.json)
if ! grep -qxF -- "$want" <<< "$out" || [ "$(grep -c '"cappedTo": 180' sweep.json)" -ne 1 ]; then
    echo "FAIL [a swept value past its cap]: $out" >&2
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "all cases passed"
