#!/usr/bin/env bash
# Long runs of the bundled campaign under the sanitizers with the state's
# invariants checked after every simulation step:
#   scripts/soak.sh BUILD [CAMPAIGN_SEEDS] [OPERATIONS]
# BUILD is a sanitizer build (make asan). Every scenario of its campaign data
# is played as a whole campaign over CAMPAIGN_SEEDS seeds (default 200), and
# OPERATIONS single operations (default 1000) are fought, spread evenly over
# every operation of every scenario. A broken invariant or a sanitizer report
# ends the run with exit status 1 and prints what the simulator reported: the
# scenario, operation, seed and step and the invariant broken. Then the
# window's monkey (tests/gui/monkey_test.cpp) runs SOAK_MONKEY_SEEDS seeds
# (default 20) of SOAK_MONKEY_ACTIONS random player actions (default 10000)
# each; a failing seed prints the shortest list of its actions that still
# fails and the command that replays it. The figures go to BUILD/soak-summary.txt.
set -euo pipefail
BUILD=$1
SEEDS=${2:-200}
OPERATIONS=${3:-1000}
SIM="$BUILD/tools/qelvarin-sim"
DATA="$BUILD/campaign-data"
[ -x "$SIM" ] || { echo "soak: no $SIM (build it with make asan)" >&2; exit 2; }
[ -f "$DATA/c1.dat" ] || { echo "soak: no campaign data in $DATA" >&2; exit 2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

summary="$BUILD/soak-summary.txt"
: > "$summary"
field() {  # JSON file, Python expression over d
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"
}

scenarios=()
for f in "$DATA"/c*.dat; do
    n=$(basename "$f" .dat); n=${n#c}
    [[ $n =~ ^[0-9]+$ ]] && scenarios+=("$n")
done
IFS=$'\n' scenarios=($(sort -n <<<"${scenarios[*]}")); unset IFS

pairs=()
for n in "${scenarios[@]}"; do
    for f in "$DATA"/d"${n}"_*.dat; do
        k=$(basename "$f" .dat); k=${k#d"${n}"_}
        [[ $k =~ ^[0-9]+$ ]] && pairs+=("$n $k")
    done
done
per=$(( (OPERATIONS + ${#pairs[@]} - 1) / ${#pairs[@]} ))

out=$(mktemp)
errs=$(mktemp)
trap 'rm -f "$out" "$errs"' EXIT
# sim WHAT ARGS...: runs the simulator with its JSON in $out. When it fails,
# what it reported on standard error (the scenario, seed, operation and step
# with the broken invariant, or the sanitizer's report) is printed and kept in
# the summary, and the soak stops.
sim() {
    local what=$1 rc=0
    shift
    "$SIM" "$@" >"$out" 2>"$errs" || rc=$?
    [ "$rc" -eq 0 ] && return 0
    {
        echo "soak: FAILED: $what: qelvarin-sim exited with $rc ($SIM $*)"
        cat "$errs"
    } | tee -a "$summary" >&2
    exit 1
}
start=$SECONDS
for n in "${scenarios[@]}"; do
    t0=$SECONDS
    sim "campaign scenario $n" --data "$DATA" --scenario "$n" --campaign --runs "$SEEDS" --check-invariants
    line="campaign scenario $n: $SEEDS seeds, $(field "$out" 'd["completed"]') completed, ends $(field "$out" 'd["ends"]'), $((SECONDS - t0)) s"
    echo "soak: $line"; echo "$line" >>"$summary"
done
for p in "${pairs[@]}"; do
    set -- $p
    t0=$SECONDS
    sim "operation $1-$2" --data "$DATA" --scenario "$1" --operation "$2" --runs "$per" --check-invariants
    line="operation $1-$2: $per runs, own wins $(field "$out" 'd["ownWins"]'), enemy wins $(field "$out" 'd["enemyWins"]'), undecided $(field "$out" 'd["undecided"]'), $((SECONDS - t0)) s"
    echo "soak: $line"; echo "$line" >>"$summary"
done
MONKEY_SEEDS=${SOAK_MONKEY_SEEDS:-20}
MONKEY_ACTIONS=${SOAK_MONKEY_ACTIONS:-10000}
GUI_TESTS="$BUILD/tests/gui_tests"
if [ "$MONKEY_SEEDS" -gt 0 ]; then
    [ -x "$GUI_TESTS" ] || { echo "soak: no $GUI_TESTS for the monkey" >&2; exit 2; }
    for seed in $(seq 1 "$MONKEY_SEEDS"); do
        t0=$SECONDS
        rc=0
        QT_QPA_PLATFORM=offscreen QEL_MONKEY_SEED=$seed QEL_MONKEY_ACTIONS=$MONKEY_ACTIONS \
            "$GUI_TESTS" --gtest_filter=Monkey.RandomUiActionsKeepTheGameSound >"$out" 2>&1 || rc=$?
        if [ "$rc" -ne 0 ]; then
            {
                echo "soak: FAILED: monkey seed $seed ($MONKEY_ACTIONS actions)"
                grep -v '^This plugin does not support' "$out"
            } | tee -a "$summary" >&2
            exit 1
        fi
        line="monkey seed $seed: $MONKEY_ACTIONS actions, $(grep -m1 -o '[0-9]* battle ticks.*replays verified' "$out" || echo '?'), $((SECONDS - t0)) s"
        echo "soak: $line"; echo "$line" >>"$summary"
    done
fi
line="no invariant broken, no sanitizer report; $((SECONDS - start)) s in all"
echo "soak: $line"; echo "$line" >>"$summary"
