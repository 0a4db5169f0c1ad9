#!/usr/bin/env bash
# scripts/soak.sh stops at a failing simulator run and prints what the
# simulator reported (the seed and the broken invariant) and which run it was.
# A stand-in simulator fails the single operations with such a report.
# Arguments: build folder, source folder.
set -u
SRC=${2:?source folder}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/build/tools" "$TMP/build/campaign-data"
touch "$TMP/build/campaign-data/c1.dat" "$TMP/build/campaign-data/d1_1.dat"
cat > "$TMP/build/tools/qelvarin-sim" <<'SIM'
#!/usr/bin/env bash
case " $* " in
    *" --campaign "*) echo '{"completed": 2, "ends": {"complete": 2}}' ;;
    *) echo "warning: something harmless" >&2
       echo "qelvarin-sim: scenario 1 seed 7 operation 1, after tick 42: fleet 2 of side 0 has a ship in no list" >&2
       exit 3 ;;
esac
SIM
chmod +x "$TMP/build/tools/qelvarin-sim"

rc=0
out=$(bash "$SRC/scripts/soak.sh" "$TMP/build" 2 1 2>&1) || rc=$?
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$rc" -eq 1 ] || fail "soak exited with $rc, expected 1: $out"
grep -q "soak: campaign scenario 1: 2 seeds, 2 completed" <<<"$out" || fail "the campaign line is missing: $out"
grep -q "soak: FAILED: operation 1-1: qelvarin-sim exited with 3" <<<"$out" || fail "the failing run is not named: $out"
grep -q "seed 7 operation 1, after tick 42: fleet 2 of side 0 has a ship in no list" <<<"$out" ||
    fail "the simulator's report is not shown: $out"
grep -q "seed 7" "$TMP/build/soak-summary.txt" || fail "the summary does not keep the report"
grep -q "no invariant broken" <<<"$out" && fail "the soak claims success after a failure"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "soak reports: ok"
