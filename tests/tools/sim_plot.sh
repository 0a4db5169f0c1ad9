#!/usr/bin/env bash
# qelvarin-sim --plot: each kind of chart (--runs, --sweep of one key and the
# heat map of two, --campaign --runs)
# written as SVG, holding the values of the printed results, and as a PNG
# that opens, with no display; other file types and other modes refused.
# Arguments: build folder, source folder.
# shellcheck source=lib/sim.bash
source "$(dirname "$0")/lib/sim.bash"
command -v identify >/dev/null || { echo "SKIP: no identify (imagemagick)"; exit 77; }
mkdir -m 700 "$TMP/run"
export XDG_RUNTIME_DIR="$TMP/run"
# A build without the window libraries (the sanitizer build) draws no plots.
if "$SIM" --data "$SAMPLE" --runs 1 --steps 1 --plot "$TMP/probe.svg" 2>&1 >/dev/null | grep -q "draws no plots"; then
    echo "SKIP: this build of qelvarin-sim draws no plots"
    exit 77
fi

# name | arguments | Python expression over the printed JSON `d` giving the texts the SVG must hold
rows=(
    "runs|--scenario 1 --operation 1 --runs 30|[f'{d[\"ownWinRate\"]:.3f}', f'{d[\"ownWinRate95\"][0]:.3f}', f'{d[\"ownWinRate95\"][1]:.3f}'] + [f'{e[\"runs\"]} runs' for e in d['decidedBy']] + [f'{v:.1f}' for v in d['meanLossRates'].values() if v > 0]"
    "sweep|--scenario 1 --operation 1 --runs 12 --sweep enemy.units.flagship.ships=40..120/40|[str(v['value']) for v in d['values']] + [f\"{round(v['ownWinRate'], 3):g}\" for v in d['values']]"
    "grid|--scenario 1 --operation 1 --runs 6 --sweep enemy.units.flagship.ships=40..120/40 --sweep own.units.flagship.ships=60..100/40|[f\"{r['ownWinRate']:.3f}\" for r in d['values']] + [str(r['a']) for r in d['values']] + [str(r['b']) for r in d['values']] + d['sweep']"
    "campaign|--scenario 1 --campaign --runs 6|[f\"{o['winRate']:.3f} [{o['winRate95'][0]:.3f}, {o['winRate95'][1]:.3f}]\" for o in d['operations']] + [str(o['reached']) for o in d['operations']]"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name args texts <<<"$row"
    for ext in svg png; do
        # shellcheck disable=SC2086
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$SIM" --data "$SAMPLE" $args --jobs 2 \
            --plot "$TMP/$name.$ext" >"$TMP/$name.json" 2>"$TMP/$name.err" || fail "$name.$ext: exit status $?: $(cat "$TMP/$name.err")"
    done
    python3 - "$TMP/$name.json" "$TMP/$name.svg" "$texts" <<'PY' || fail "$name: the SVG lacks values of the results"
import json, re, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
svg = open(sys.argv[2], encoding="utf-8").read()
shown = set(re.findall(r">([^<>]+)<", svg))
missing = [t for t in eval(sys.argv[3]) if not any(t in s for s in shown)]
if not svg.lstrip().startswith("<?xml") or "<svg" not in svg or missing:
    sys.exit("missing: " + repr(missing))
PY
    info=$(identify "$TMP/$name.png" 2>&1) || fail "$name.png does not open: $info"
    grep -qE "PNG 1100x[0-9]+" <<<"$info" || fail "$name.png: $info"
done
[ "$(identify -format %h "$TMP/runs.png")" -gt "$(identify -format %h "$TMP/sweep.png")" ] ||
    fail "the runs picture lacks its second chart (the losses)"

# Refused: another file type, a mode without a series, an unwritable file.
rows=(
    "--runs 3 --plot $TMP/x.jpg|qelvarin-sim: --plot wants a file name ending in .svg or .png, not '$TMP/x.jpg'"
    "--plot $TMP/x.png|qelvarin-sim: --plot goes with --runs, --sweep or --campaign --runs"
    "--campaign --plot $TMP/x.svg|qelvarin-sim: --plot goes with --runs, --sweep or --campaign --runs"
    "--runs 3 --setup-only --plot $TMP/x.svg|qelvarin-sim: --plot goes with --runs, --sweep or --campaign --runs"
    "--runs 2 --plot $TMP/no/x.svg|qelvarin-sim: the plot was not written: $TMP/no/x.svg: cannot create a temporary file: No such file or directory"
)
expect_refusals "${rows[@]}"
[ ! -e "$TMP/x.png" ] && [ ! -e "$TMP/x.svg" ] && [ ! -e "$TMP/x.jpg" ] || fail "a refused plot wrote a file"

finish "sim plot: every kind written as SVG and PNG"
