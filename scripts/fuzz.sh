#!/usr/bin/env bash
# Runs the libFuzzer programs of a fuzz build, each for SECONDS.
#   scripts/fuzz.sh BUILD SECONDS [TARGET...]   (default: every program BUILD/fuzz/fuzz_<target>)
# Each target starts from its seed corpus (fuzz/corpus/<reader>, where a
# decode-only target "<reader>_decode" shares its reader's) plus its
# regression inputs, with the dictionary fuzz/dict/<reader>.dict when there is
# one (operation_source and scenario_source use campaign_source's, and start
# from its corpus and findings too); new inputs go to BUILD/corpus/<target>. With FUZZ_MERGE=1 the inputs
# that add coverage are merged, minimised, into fuzz/corpus/<reader> of the
# repository afterwards. A crash input is minimised and kept under
# fuzz/regressions/<reader>/, and the script exits with 1 at the end.
# Executions and findings per target are summed up in BUILD/fuzz-summary.txt;
# the runs go at the lowest priority (nice 19), one at a time.
set -uo pipefail
BUILD=$1
SECONDS_EACH=$2
shift 2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for b in "$BUILD"/fuzz/fuzz_*; do [ -x "$b" ] && targets+=("${b##*/fuzz_}"); done
fi

summary="$BUILD/fuzz-summary.txt"
: > "$summary"
found=0
for t in "${targets[@]}"; do
    bin="$BUILD/fuzz/fuzz_$t"
    [ -x "$bin" ] || { echo "fuzz: no program $bin" >&2; exit 2; }
    reader=${t%_decode}
    work="$BUILD/corpus/$t"
    reg="$ROOT/fuzz/regressions/$reader"
    dict=()
    more=()
    # The one-kind TOML readers share the dictionary and findings of campaign_source.
    case $reader in
        operation_source|scenario_source) dictname=campaign_source; more=("$ROOT/fuzz/corpus/campaign_source" "$ROOT/fuzz/regressions/campaign_source") ;;
        *) dictname=$reader ;;
    esac
    [ -f "$ROOT/fuzz/dict/$dictname.dict" ] && dict=(-dict="$ROOT/fuzz/dict/$dictname.dict")
    mkdir -p "$work" "$reg" "$BUILD/artifacts/$t"
    log="$BUILD/fuzz-$t.log"
    echo "fuzz: $t for ${SECONDS_EACH}s"
    # -rss_limit_mb: the sanitizers and a GameState of ~1 MB per copy need room.
    nice -n 19 "$bin" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -rss_limit_mb=4096 -timeout=30 \
        "${dict[@]}" -artifact_prefix="$BUILD/artifacts/$t/" "$work" "$ROOT/fuzz/corpus/$reader" "$reg" "${more[@]}" > "$log" 2>&1
    rc=$?
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        nice -n 19 "$bin" -merge=1 -rss_limit_mb=4096 -timeout=30 "$ROOT/fuzz/corpus/$reader" "$work" \
            > "$BUILD/merge-$t.log" 2>&1 || echo "fuzz: $t: merging into fuzz/corpus/$reader failed (log: $BUILD/merge-$t.log)" >&2
    fi
    execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    secs=$(grep -m1 'stat::average_exec_per_sec' "$log" | awk '{print $2}')
    crashes=0
    for a in "$BUILD/artifacts/$t"/*; do
        [ -f "$a" ] || continue
        crashes=$((crashes + 1))
        name=$(basename "$a")
        # Minimise what was found, keep the smallest input that still crashes.
        "$bin" -minimize_crash=1 -max_total_time=60 -exact_artifact_path="$reg/$name" "$a" \
            > "$BUILD/minimise-$t-$name.log" 2>&1 || true
        [ -f "$reg/$name" ] || cp "$a" "$reg/$name"
        rm -f "$a"
        echo "fuzz: $t: finding kept as fuzz/regressions/$reader/$name (log: $log)" >&2
    done
    [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ] && { echo "fuzz: $t exited with $rc (log: $log)" >&2; crashes=1; }
    found=$((found + crashes))
    printf '%-16s %10s executions %8s exec/s coverage %6s %3d findings\n' "$t" "${execs:-?}" "${secs:-?}" "${cov:-?}" "$crashes" \
        | tee -a "$summary"
done
[ "$found" -eq 0 ] || { echo "fuzz: $found finding(s), see above" >&2; exit 1; }
