#!/usr/bin/env bash
# qelvarin-data build against destinations it must not lose: one row per kind
# of folder (read-only, with a read-only folder inside, another user's, not a
# folder, a read-only mount, a full disk, symlinks). Each row gives the exit
# status and the exact last line wanted; a refused or failed build must leave
# the folder exactly as it was (contents and permissions), and no build ever
# leaves a hidden copy (.NAME.build-* or .NAME.old-*) beside the folder.
# The mounts are made in a private mount namespace; rows that need what the
# system does not allow are skipped (status 77 when some were skipped and
# none failed). Arguments: build folder, source folder.
set -u
BUILD=${1:?build folder}
SRC=${2:?source folder}

if [ -z "${QEL_DISK_NS:-}" ]; then
    for how in "-m" "-rm"; do
        if unshare $how true 2>/dev/null; then
            QEL_DISK_NS=1 exec unshare $how bash "$0" "$@"
        fi
    done
    QEL_DISK_NS=none
fi

DATA="$BUILD/tools/qelvarin-data"
TMP=$(mktemp -d)
cleanup() {
    awk -v t="$TMP/" 'index($2, t) == 1 { print $2 }' /proc/mounts | sort -r | while read -r m; do umount -l "$m"; done
    chmod -R u+w "$TMP" 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT
failures=0
skipped=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; skipped=$((skipped + 1)); }

can_mount=0
if [ "$QEL_DISK_NS" != none ]; then
    mkdir -p "$TMP/m/probe"
    mount -t tmpfs -o size=64k tmpfs "$TMP/m/probe" 2>/dev/null && can_mount=1 && umount "$TMP/m/probe"
fi

# A campaign folder as the author has it: the built campaign and a save of theirs.
"$DATA" build "$SRC/campaign" "$TMP/game" >/dev/null 2>&1 || fail "build of the bundled campaign"
printf 'the author'"'"'s save' >"$TMP/game/s1.dat"
mkdir -p "$TMP/game/replays" && printf 'a replay' >"$TMP/game/replays/r.qrp"

# Each setup prints the DIR to build into (and the folder it really is, if a link).
setup_ro_folder() { mkdir "$1/p" && cp -a "$TMP/game" "$1/p/game" && chmod 555 "$1/p/game" && echo "$1/p/game"; }
setup_ro_inner() { mkdir "$1/p" && cp -a "$TMP/game" "$1/p/game" && chmod 555 "$1/p/game/replays" && echo "$1/p/game"; }
setup_not_owned() { mkdir "$1/p" && cp -a "$TMP/game" "$1/p/game" && chown 65534 "$1/p/game" 2>/dev/null && echo "$1/p/game"; }
setup_not_folder() { mkdir "$1/p" && printf 'a file' >"$1/p/game" && echo "$1/p/game"; }
setup_ro_mount() {
    [ $can_mount = 1 ] || return 1
    mkdir -p "$1/p/game" && mount -t tmpfs -o size=8m tmpfs "$1/p/game" && cp -a "$TMP/game/." "$1/p/game/" &&
        mount -o remount,ro "$1/p/game" && echo "$1/p/game"
}
setup_full() {
    [ $can_mount = 1 ] || return 1
    mkdir -p "$1/p" && mount -t tmpfs -o size=8m tmpfs "$1/p" && cp -a "$TMP/game" "$1/p/game" || return 1
    cat /dev/zero >"$1/p/.fill" 2>/dev/null
    head -c 4096 /dev/zero >"$1/p/.fill2" 2>/dev/null
    echo "$1/p/game"
}
setup_link() { mkdir "$1/p" "$1/q" && cp -a "$TMP/game" "$1/q/game" && ln -s ../q/game "$1/p/game" && echo "$1/p/game $1/q/game"; }
setup_link_ro() {
    mkdir "$1/p" "$1/q" && cp -a "$TMP/game" "$1/q/game" && chmod 555 "$1/q/game" && ln -s "$1/q/game" "$1/p/game" &&
        echo "$1/p/game $1/q/game"
}

# name | setup | exit status | last line wanted ({D} is DIR, {R} the folder it links to)
rows=(
    "read-only folder|setup_ro_folder|1|build: {D} was left unchanged: the folder is read-only"
    "read-only folder inside|setup_ro_inner|1|build: {D} was left unchanged: its folder {D}/replays is read-only"
    "another user's folder|setup_not_owned|1|build: {D} was left unchanged: the folder belongs to another user"
    "not a folder|setup_not_folder|1|build: {D} was left unchanged: it is not a folder"
    "read-only mount|setup_ro_mount|1|build: {D} was left unchanged: it is on a read-only file system"
    "full disk|setup_full|1|build: writing failed; {D} was left unchanged"
    "symlink|setup_link|0|wrote {D} (the folder it links to, {R})"
    "symlink to a read-only folder|setup_link_ro|1|build: {D} was left unchanged: the folder is read-only"
)

# A listing of a folder that shows contents, permissions and owners (not times).
listing() { (cd "$1" && find . -printf '%p %M %u %s\n' | sort && find . -type f -exec md5sum {} + | sort); }

i=0
for row in "${rows[@]}"; do
    IFS='|' read -r name setup want_rc want <<<"$row"
    i=$((i + 1))
    case_dir="$TMP/m/c$i"
    mkdir -p "$case_dir"
    read -r dir real < <($setup "$case_dir" 2>/dev/null) || true
    if [ -z "${dir:-}" ]; then
        skip "$name: the system does not allow its set-up"
        continue
    fi
    real=${real:-$dir}
    want=${want//\{D\}/$dir}
    want=${want//\{R\}/$real}
    [ -d "$real" ] && before=$(listing "$real") || before=$(cat "$real" 2>/dev/null)
    out=$("$DATA" build "$SRC/campaign" "$dir" 2>&1)
    rc=$?
    [ "$rc" = "$want_rc" ] || fail "$name: exit status $rc, want $want_rc: $out"
    last=$(tail -n 1 <<<"$out")
    [ "$last" = "$want" ] || fail "$name: last line '$last', want '$want'"
    if [ "$want_rc" = 0 ]; then
        [ -L "$dir" ] && [ "$(readlink -f "$dir")" = "$(readlink -f "$real")" ] || fail "$name: the link was not kept"
        [ "$(cat "$real/s1.dat")" = "the author's save" ] || fail "$name: the author's save was not carried over"
        [ "$(stat -c %a "$real")" = "$(stat -c %a "$TMP/game")" ] || fail "$name: the folder's permissions changed"
    else
        [ -d "$real" ] && after=$(listing "$real") || after=$(cat "$real" 2>/dev/null)
        [ "$before" = "$after" ] || fail "$name: the folder changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
    fi
    for d in "$(dirname "$dir")" "$(dirname "$real")"; do
        hidden=$(ls -A "$d" | grep -E '^\.game\.(build|old)-' || true)
        [ -z "$hidden" ] || fail "$name: hidden copies left in $d: $hidden"
    done
done

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
[ $skipped -eq 0 ] || exit 77
echo "build destinations: every refused or failed build left the folder as it was"
