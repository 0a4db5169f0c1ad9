#!/usr/bin/env bash
# `qelvarin-assets` names the line and what is wrong in the icon and music
# sources: each case edits a copy of a bundled source, and the tool must exit
# with 1 and print a matching message.
# Arguments: build dir, source dir.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
ASSETS="$BUILD/tools/qelvarin-assets"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

failures=0

# case NAME KIND(icons|music) SOURCE SED PATTERN
case_() {
    local name=$1 kind=$2 src=$3 edit=$4 pattern=$5 out rc=0 target
    cp "$SRC/campaign/$src" "$TMP/in.txt"
    sed -i -e "$edit" "$TMP/in.txt"
    if cmp -s "$SRC/campaign/$src" "$TMP/in.txt"; then
        echo "FAIL [$name]: the edit changed nothing" >&2
        failures=$((failures + 1))
        return
    fi
    if [ "$kind" = icons ]; then target="$TMP/out"; else target="$TMP/out.mid"; fi
    out=$("$ASSETS" "$kind" "$TMP/in.txt" "$target" 2>&1) || rc=$?
    if [ "$rc" -ne 1 ] || ! grep -qE -- "$pattern" <<< "$out"; then
        echo "FAIL [$name]: exit $rc; output: $out" >&2
        failures=$((failures + 1))
    fi
}

art=art/icons.txt
first=$(grep -n -m1 '^icon ' "$SRC/campaign/$art" | cut -d: -f1)
row=$((first + 5))
case_ "icon row too long" icons $art "${row}s/\$/./" \
    "in\\.txt:$row: row 5 of icon 'own-commander' has 33 characters, needs 32"
case_ "icon short of a row" icons $art "${row}d" \
    "in\\.txt:[0-9]+: icon 'own-commander' has only 31 rows, needs 32"
case_ "icon missing" icons $art '/^icon enemy-battery/,$d' \
    "in\\.txt:[0-9]+: expected 6 icons .*found 5"
case_ "colour out of range" icons $art '0,/^colour \(.\) \([0-9]*\) /s//colour \1 400 /' \
    "in\\.txt:[0-9]+: expected: colour C R G B \\(0\\.\\.255\\)"

song=music/battle1.txt
line=$(grep -n -m1 '^track ' "$SRC/campaign/$song" | cut -d: -f1)
line=$((line + 1))
case_ "bar too short" music $song "${line}s/^[^ ]* //" \
    "in\\.txt:$line: bar line off the bar boundary in track [a-z]+: this bar holds [0-9]+ sixteenths, a bar has 16"
case_ "pitch misspelt" music $song "${line}s/^[A-G]/H/" \
    "in\\.txt:$line: bad pitch: H.*pitches are A\\.\\.G"
case_ "tracks of different length" music $song "${line}s/ | [^|]* |\$/ |/" \
    "in\\.txt: track [a-z]+ is [0-9]+ bars long, the first track [0-9]+"

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "asset errors: all named"
