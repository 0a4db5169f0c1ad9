#!/usr/bin/env bash
# The tools on a failing disk: every tool that writes a file (qelvarin-data
# compile, decompile and build, qelvarin-assets, the preview, qelvarin-sim
# --write-scores and --sweep's scratch copy) is run into a full folder and
# into a read-only one. Each must fail with a non-zero exit status and a
# message naming the file or folder, and leave the files already there whole
# (and no temporary files behind). The folders are small tmpfs mounts in a
# private mount namespace (unshare); where that is not allowed the test is
# skipped. Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}

# Into a private mount namespace: unprivileged with a user namespace, or as root.
if [ -z "${QEL_DISK_NS:-}" ]; then
    for how in "-rm" "-m"; do
        if unshare $how true 2>/dev/null; then
            QEL_DISK_NS=1 exec unshare $how bash "$0" "$@"
        fi
    done
    echo "SKIP: no private mount namespace (unshare -rm and unshare -m refused)"
    exit 77
fi

DATA="$BUILD/tools/qelvarin-data"
ASSETS="$BUILD/tools/qelvarin-assets"
SIM="$BUILD/tools/qelvarin-sim"
PREVIEW="$BUILD/tools/qelvarin-preview"
SAMPLE="$SRC/tests/data/sample"
TMP=$(mktemp -d)
trap 'umount -l "$TMP"/m/* 2>/dev/null; rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$TMP/m/probe"
mount -t tmpfs -o size=64k tmpfs "$TMP/m/probe" 2>/dev/null || {
    echo "SKIP: cannot mount a tmpfs in the mount namespace"
    exit 77
}
umount "$TMP/m/probe"

# Good outputs of every tool, made on the ordinary disk: the "old files" below.
"$DATA" build "$SRC/campaign" "$TMP/game" >/dev/null 2>&1 || fail "build of the bundled campaign"
"$DATA" decompile "$TMP/game" "$TMP/src" >/dev/null 2>&1 || fail "decompile of the bundled campaign"
mkdir -p "$TMP/src/art" "$TMP/src/music"
cp "$SRC/campaign/art/"* "$TMP/src/art/" && cp "$SRC/campaign/music/"* "$TMP/src/music/"
# Sources the author has edited since: a decompile that truncated them and then ran
# out of room, or wrote over them, would lose the edits.
cp -r "$TMP/src" "$TMP/edited"
for f in "$TMP"/edited/scenario*/*.toml; do printf '# the author'"'"'s note\n' >>"$f"; done
song=$(cd "$SRC/campaign/music" && ls *.txt | head -1)
song=${song%.txt}
printf 'an earlier picture' >"$TMP/old.png"
# Qt's runtime folder of the preview, kept out of the folders under test.
mkdir -m 700 "$TMP/xdg"
export XDG_RUNTIME_DIR="$TMP/xdg"
# A sample folder with the score file of its first operation, from the first seed
# (of a few) under which the player wins it.
cp -r "$SAMPLE" "$TMP/scores"
WIN_SEED=
for seed in 1 2 3 4 5 6 7 8 9 10; do
    "$SIM" --data "$TMP/scores" --scenario 1 --campaign --seed "$seed" --write-scores >/dev/null 2>&1
    [ -f "$TMP/scores/sc1_1.dat" ] && { WIN_SEED=$seed; break; }
done
[ -n "$WIN_SEED" ] || { fail "no seed of 1..10 wins the sample's first operation"; WIN_SEED=1; }

# place NAME KIND FROM...: a tmpfs at $TMP/m/NAME holding copies of FROM (folders
# are copied with their contents), then made full (KIND=full) or read-only
# (KIND=ro). A copy of what it holds is kept in $TMP/before/NAME.
place() {
    local name=$1 kind=$2
    shift 2
    local d="$TMP/m/$name"
    mkdir -p "$d"
    mount -t tmpfs -o size=8m tmpfs "$d" || { fail "$name: mount"; return 1; }
    for f in "$@"; do cp -r "$f" "$d/"; done
    if [ "$kind" = full ]; then
        cat /dev/zero >"$d/.fill" 2>/dev/null
        # Whatever is left of a page: one more small file takes it.
        head -c 4096 /dev/zero >"$d/.fill2" 2>/dev/null
    else
        mount -o remount,ro "$d" || { fail "$name: remount read-only"; return 1; }
    fi
    rm -rf "$TMP/before/$name"
    mkdir -p "$TMP/before"
    cp -r "$d" "$TMP/before/$name"
}

# failing NAME WANT COMMAND...: COMMAND must exit non-zero with WANT in its
# messages, and the tmpfs NAME must hold exactly what it held before.
failing() {
    local name=$1 want=$2
    shift 2
    local out rc
    out=$("$@" 2>&1)
    rc=$?
    [ -n "${QEL_DISK_VERBOSE:-}" ] && printf '%s: exit %s: %s\n' "$name" "$rc" "$(tail -c 300 <<<"$out")"
    [ "$rc" -ne 0 ] || fail "$name: exit status 0 ($*)"
    grep -qF -- "$want" <<<"$out" || fail "$name: the message does not name '$want': $out"
    diff -r "$TMP/before/$name" "$TMP/m/$name" >/dev/null || fail "$name: the old files changed: $(diff -rq "$TMP/before/$name" "$TMP/m/$name")"
}

for kind in full ro; do
    # compile: the data files of the folder stay as they were.
    place "compile-$kind" "$kind" "$TMP/game"
    failing "compile-$kind" "$TMP/m/compile-$kind/game/" "$DATA" compile "$TMP/src" "$TMP/m/compile-$kind/game"

    # decompile: the author's sources are not destroyed.
    place "decompile-$kind" "$kind" "$TMP/edited"
    failing "decompile-$kind" "$TMP/m/decompile-$kind/edited/" "$DATA" decompile "$TMP/game" "$TMP/m/decompile-$kind/edited"

    # build: the folder is left as it was, and no temporary folder beside it.
    place "build-$kind" "$kind" "$TMP/game"
    failing "build-$kind" "$TMP/m/build-$kind/game was left unchanged" "$DATA" build "$TMP/src" "$TMP/m/build-$kind/game"

    # qelvarin-assets: the strip, its mask and the songs.
    place "assets-$kind" "$kind" "$TMP/game"
    d="$TMP/m/assets-$kind/game"
    failing "assets-$kind" "$d/rc1.bmp" "$ASSETS" icons "$TMP/src/art/icons.txt" "$d"
    failing "assets-$kind" "$d/$song.mid" "$ASSETS" music "$TMP/src/music/$song.txt" "$d/$song.mid"
    failing "assets-$kind" "$d/rc1.bmp" "$ASSETS" all "$TMP/src" "$d"

    # qelvarin-sim --write-scores: the score file of the won operation stays whole.
    place "scores-$kind" "$kind" "$TMP/scores"
    failing "scores-$kind" "sc1_1.dat" "$SIM" --data "$TMP/m/scores-$kind/scores" --scenario 1 --campaign \
        --seed "$WIN_SEED" --write-scores
    failing "scores-$kind" "sc1_1.dat" "$SIM" --data "$TMP/m/scores-$kind/scores" --scenario 1 --campaign \
        --seed "$WIN_SEED" --runs 2 --write-scores

    # qelvarin-sim --sweep copies the campaign folder into the temporary folder.
    place "sweep-$kind" "$kind"
    failing "sweep-$kind" "$TMP/m/sweep-$kind/qelvarin-sweep-" env TMPDIR="$TMP/m/sweep-$kind" "$SIM" \
        --data "$SAMPLE" --scenario 1 --operation 1 --runs 2 --sweep enemy.units.flagship.ships=20..120/50

    # The preview: an earlier picture stays whole; a scratch folder that cannot take
    # the icon strip is an error too (the picture would lack the icons).
    if [ -x "$PREVIEW" ]; then
        place "preview-$kind" "$kind" "$TMP/old.png"
        failing "preview-$kind" "$TMP/m/preview-$kind/old.png" env -u DISPLAY -u QT_QPA_PLATFORM "$DATA" \
            preview "$TMP/game" --scenario 1 --operation 1 "$TMP/m/preview-$kind/old.png"
        place "preview-tmp-$kind" "$kind"
        failing "preview-tmp-$kind" "$TMP/m/preview-tmp-$kind/qelvarin-preview-" env -u DISPLAY -u QT_QPA_PLATFORM \
            TMPDIR="$TMP/m/preview-tmp-$kind" "$DATA" preview "$TMP/game" --scenario 1 --operation 1 "$TMP/new.png"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "failing disk: every tool failed cleanly and left the old files whole"
