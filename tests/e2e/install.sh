#!/bin/bash
# The installed game: install into a temporary prefix, move the tree (it must
# not depend on where it was installed nor on the build folder), validate the
# desktop entry and the AppStream metadata, start the game from the moved tree
# under xvfb-run with a fresh home (first start: the game folder is seeded from
# the installed campaign, the scale is the largest that fits the screen, the
# help finds the installed manual), then with --scale 2; run the authoring
# tools from the moved tree (build of the bundled sources, preview, which
# starts a program of its own); and build the Debian package and check it
# with lintian. Args: build dir, source dir.
set -u
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
for tool in xvfb-run xdotool desktop-file-validate appstreamcli lintian dpkg-deb cpack; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$BUILD" --prefix "$WORK/first" >/dev/null || fail "cmake --install"
mv "$WORK/first" "$WORK/moved"
P="$WORK/moved"
for f in bin/qelvarin bin/qelvarin-data bin/qelvarin-sim bin/qelvarin-assets bin/qelvarin-preview \
         bin/qelvarin-editor share/applications/org.qelvarin.Qelvarin.Editor.desktop \
         share/qelvarin/campaign-data/d1_1.dat share/qelvarin/manual/index.html \
         share/applications/org.qelvarin.Qelvarin.desktop share/metainfo/org.qelvarin.Qelvarin.metainfo.xml \
         share/icons/hicolor/16x16/apps/org.qelvarin.Qelvarin.png share/icons/hicolor/256x256/apps/org.qelvarin.Qelvarin.png \
         share/doc/qelvarin/authoring.md; do
    [ -e "$P/$f" ] || fail "$f not installed"
done
desktop-file-validate "$P/share/applications/org.qelvarin.Qelvarin.desktop" || fail "desktop-file-validate"
desktop-file-validate "$P/share/applications/org.qelvarin.Qelvarin.Editor.desktop" || fail "desktop-file-validate (editor)"
appstreamcli validate --no-net "$P/share/metainfo/org.qelvarin.Qelvarin.metainfo.xml" || fail "appstreamcli validate"
# Nothing in the installed programs points into the build folder.
for b in "$P"/bin/*; do
    grep -q "$BUILD" "$b" && fail "$b names the build folder"
    readelf -d "$b" | grep -q 'R\(UN\)\?PATH' && fail "$b has an RPATH"
done
"$P/bin/qelvarin-data" check "$P/share/qelvarin/campaign-data" >/dev/null || fail "the installed campaign does not check"
# The authoring tools from the moved tree, with no display: build and preview.
"$P/bin/qelvarin-data" build "$SRC/campaign" "$WORK/authored" >/dev/null || fail "the installed build"
env -u DISPLAY -u QT_QPA_PLATFORM "$P/bin/qelvarin-data" preview "$WORK/authored" --scenario 1 \
    --operation 1 "$WORK/op1.png" >/dev/null || fail "the installed preview"
[ "$(head -c 8 "$WORK/op1.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the preview wrote no PNG"

cat >"$WORK/run.sh" <<'INNER'
#!/bin/bash
# Runs the installed game; prints the window's width and whether the manual opened.
set -u
P=$1; shift
export QEL_NO_AUDIO=1
"$P/bin/qelvarin" "$@" &
pid=$!
trap 'kill $pid 2>/dev/null; sleep 0.3; kill -9 $pid 2>/dev/null' EXIT
w=
for ((i = 0; i < 100; i++)); do
    w=$(xdotool search --onlyvisible --name "^Qelvarin " 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
done
[ -n "$w" ] || { echo "no-window"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$w")"
echo "width=$WIDTH"
xdotool windowfocus --sync "$w"
xdotool key alt+h
sleep 0.4
xdotool key h
for ((i = 0; i < 30; i++)); do
    xdotool search --onlyvisible --name "^Qelvarin ヘルプ$" >/dev/null 2>&1 && { echo "manual=yes"; exit 0; }
    sleep 0.1
done
echo "manual=no"
INNER
chmod +x "$WORK/run.sh"

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config"
mkdir -p "$HOME"
cd "$WORK"
out=$(timeout -k 5 60 xvfb-run -a -s "-noreset -screen 0 2560x1600x24" "$WORK/run.sh" "$P")
echo "$out"
grep -q "width=1920" <<<"$out" || fail "first start on a 2560x1600 screen is not x3"
grep -q "manual=yes" <<<"$out" || fail "the installed manual did not open"
[ -f "$XDG_DATA_HOME/qelvarin/d1_1.dat" ] || fail "the game folder was not seeded from the installed campaign"
out=$(timeout -k 5 60 xvfb-run -a -s "-noreset -screen 0 2560x1600x24" "$WORK/run.sh" "$P" --scale 2)
echo "$out"
grep -q "width=1280" <<<"$out" || fail "--scale 2 does not give a 1280-wide window"

# The package: built by CPack from this tree, its files and dependencies
# checked by lintian (no errors) and by name.
(cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >/dev/null) || fail "cpack"
DEB=$(ls "$WORK"/pkg/qelvarin_*.deb | head -1)
[ -f "$DEB" ] || fail "no package"
lintian --fail-on error "$DEB" || fail "lintian reports errors"
deps=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $deps"
for d in libqt6widgets6 libfluidsynth3 fonts-noto-cjk fonts-ipafont-gothic timgm6mb-soundfont qt6-qpa-plugins; do
    grep -q "$d" <<<"$deps" || fail "the package does not depend on $d"
done
files=$(dpkg-deb -c "$DEB")
for f in ./usr/bin/qelvarin ./usr/bin/qelvarin-data ./usr/bin/qelvarin-preview ./usr/share/qelvarin/campaign-data/d1_1.dat ./usr/share/doc/qelvarin/copyright \
         ./usr/share/applications/org.qelvarin.Qelvarin.desktop; do
    grep -q " $f\$" <<<"$files" || fail "$f not in the package"
done
dpkg-deb -f "$DEB" Description | grep -q "艦隊戦" || fail "no Japanese description"
# The packaged tools, unpacked: build and preview as above.
dpkg-deb -x "$DEB" "$WORK/unpacked"
U="$WORK/unpacked/usr"
"$U/bin/qelvarin-data" build "$SRC/campaign" "$WORK/authored2" >/dev/null || fail "the packaged build"
env -u DISPLAY -u QT_QPA_PLATFORM "$U/bin/qelvarin-data" preview "$WORK/authored2" --scenario 1 --operation 1 \
    "$WORK/op1b.png" >/dev/null || fail "the packaged preview"
cmp -s "$WORK/op1.png" "$WORK/op1b.png" || fail "the packaged preview drew another picture than the installed one"
echo "PASS"
