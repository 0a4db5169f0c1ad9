#!/usr/bin/env bash
# qelvarin-sim --jobs: the runs of a series on two threads give exactly the
# output of one thread (the JSON and the warnings) for --runs, with orders and
# a recording, --sweep and --campaign --runs; a warning several seeds give is
# printed once with the number of seeds. Arguments: build folder, source folder.
# shellcheck source=lib/sim.bash
source "$(dirname "$0")/lib/sim.bash"

# An order no seed can give (fleet 3 is not in play) and one some seeds cannot
# (fleet 1 is gone by tick 600 in some battles, fighting in others).
cat >"$TMP/orders.json" <<'JSON'
[
 {"tick": 3, "slot": 3, "order": "attack", "on": true},
 {"tick": 600, "slot": 1, "order": "attack", "on": true}
]
JSON

# name | arguments
rows=(
    "runs|--scenario 1 --operation 1 --runs 30 --seed 4"
    "orders and a recording|--runs 20 --orders $TMP/orders.json --record $TMP/REC.qrp --record-seed 9"
    "sweep|--runs 8 --sweep enemy.units.flagship.ships=60..120/30"
    "campaign|--scenario 1 --campaign --runs 6 --steps 3000"
)
for row in "${rows[@]}"; do
    name=${row%%|*}
    args=${row#*|}
    for j in 1 2; do
        # shellcheck disable=SC2086
        "$SIM" --data "$SAMPLE" ${args//REC/rec$j} --jobs $j >"$TMP/out$j.json" 2>"$TMP/err$j.txt" ||
            fail "$name: --jobs $j exit status $?"
        sed -i "s/rec$j\.qrp/REC.qrp/g" "$TMP/out$j.json" "$TMP/err$j.txt"
    done
    cmp -s "$TMP/out1.json" "$TMP/out2.json" || fail "$name: --jobs 2 gave other JSON than --jobs 1"
    cmp -s "$TMP/err1.txt" "$TMP/err2.txt" || fail "$name: --jobs 2 gave other warnings: $(diff "$TMP/err1.txt" "$TMP/err2.txt")"
    [ -s "$TMP/out1.json" ] || fail "$name: no output"
    [ "$name" = "orders and a recording" ] || continue
    cmp -s "$TMP/rec1.qrp" "$TMP/rec2.qrp" || fail "$name: the recordings differ"
    grep -qxF "warning: entry 0 (attack at tick 3, slot 3) skipped on all 20 seeds: fleet 3 is not in play" \
        "$TMP/err1.txt" || fail "the warning of every seed is not counted: $(cat "$TMP/err1.txt")"
    grep -qE "^warning: entry 1 \(attack at tick 600, slot 1\) skipped on ([1-9]|1[0-9]) of 20 seeds: fleet 1 is not in play$" \
        "$TMP/err1.txt" || fail "the warning of some seeds is not counted: $(cat "$TMP/err1.txt")"
    [ "$(grep -c 'skipped' "$TMP/err1.txt")" = 2 ] || fail "a warning is repeated: $(cat "$TMP/err1.txt")"
done

"$SIM" --data "$SAMPLE" --runs 2 --jobs 0 >/dev/null 2>"$TMP/err.txt" && fail "--jobs 0 accepted"
[ "$(cat "$TMP/err.txt")" = "qelvarin-sim: --jobs wants a whole number from 1 to 256, not '0'" ] ||
    fail "--jobs 0: $(cat "$TMP/err.txt")"

finish "sim jobs: the same output on one and two threads"
