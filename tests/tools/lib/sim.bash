# Shared by the qelvarin-sim test scripts: the program, the sample campaign,
# a scratch folder, a failure count, and a table of refused command lines.
# Arguments of the sourcing script: build folder, source folder.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}
SIM="$BUILD/tools/qelvarin-sim"
SAMPLE="$SRC/tests/data/sample"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_refusals "ARGS|LAST STDERR LINE" ...: each command line on the sample
# exits with 1 and ends its standard error with the line given.
expect_refusals() {
    local row args want rc
    for row in "$@"; do
        args=${row%%|*}
        want=${row#*|}
        # shellcheck disable=SC2086
        "$SIM" --data "$SAMPLE" $args >/dev/null 2>"$TMP/err.txt"
        rc=$?
        [ $rc -eq 1 ] || fail "'$args': exit status $rc, want 1"
        [ "$(tail -n 1 "$TMP/err.txt")" = "$want" ] || fail "'$args': '$(tail -n 1 "$TMP/err.txt")', want '$want'"
    done
}

# Ends the script with the failures counted, or the line that it passed.
finish() {
    [ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
    echo "$1"
}
