#!/usr/bin/env bash
# What reading each file's SAUCE record costs a drawing: the art folder through
# --info --json, and through --png --ice=auto (the default: the record read for the iCE
# flag, letter spacing and aspect) against --png --ice=off (the record still read for the
# other two) and against a look given whole (--ice=off --font-width 8 --aspect square: no
# record read), one worker, best of 5, as files a second. Then a check of what came out:
# every file whose record sets the iCE flag is drawn with bright backgrounds under
# --ice=auto (its --dump says "ice") and no other is; and how many of their whole (--tall)
# PNGs differ from --ice=off (a piece may set the flag and never use the blink bit), and
# how many of their cells have it. Never fails on figures.
# Usage: bench/am_render_ice.sh [BUILD_DIR] [ART_DIR]
#   ART_DIR (or AM_CORPUS): a folder of art; by default /work/shared/corpus.
set -u
. "$(dirname "$0")/am_render_lib.sh"
mapfile -t files < <(find "$art" -maxdepth 1 -type f | sort)
[ ${#files[@]} -gt 0 ] || { echo "no files in $art; nothing to measure"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of 5 runs of am-render with the arguments given, in files a second.
best_of_3() {
  local best="" t start
  for _ in 1 2 3 4 5; do
    rm -rf "$work/out"
    start=$(now_ns)
    "$render" "$@" "${files[@]}" > /dev/null 2>&1
    t=$(($(now_ns) - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v n="${#files[@]}" -v ns="$best" 'BEGIN { printf "%.3f s, %.1f files/s", ns / 1e9, n / (ns / 1e9) }'
}
echo "files: ${#files[@]}, $(cat "${files[@]}" | wc -c) bytes"
echo "--info --json:                                  $(best_of_3 --info --json)"
echo "--png --ice=auto (default), -j 1:               $(best_of_3 --out-dir "$work/out" --png -j 1 --ice=auto)"
echo "--png --ice=off, -j 1:                          $(best_of_3 --out-dir "$work/out" --png -j 1 --ice=off)"
echo "--png --ice=off --font-width 8 --aspect square: $(best_of_3 --out-dir "$work/out" --png -j 1 --ice=off --font-width 8 --aspect square)"

# The check: each file's record, its dump's header under --ice=auto, its PNG both ways.
"$render" --out-dir "$work/dump" --dump --tall --info "${files[@]}" > /dev/null 2>&1
"$render" --out-dir "$work/auto" --png --tall "${files[@]}" > /dev/null 2>&1
"$render" --out-dir "$work/off" --png --tall --ice=off "${files[@]}" > /dev/null 2>&1
python3 - "$work" <<'PY'
import filecmp, json, os, sys
work = sys.argv[1]
entries = json.load(open(os.path.join(work, "dump", "index.json"), encoding="utf-8"))
flagged = bright = stray = differ = cells = 0
for e in entries:
    ice = bool(e["sauce"] and e["sauce"]["ice"])
    try:
        dump = open(os.path.join(work, "dump", e["output"]), encoding="latin-1").read().split("\n")
    except OSError:
        continue
    shown = dump[0].split()[-1:] == ["ice"]
    if ice:
        cells += sum(int(c[2], 16) >= 8 for row in dump[1:-2] for c in row.split())
    flagged += ice
    bright += ice and shown
    stray += shown and not ice
    png = e["output"][:-len(".dump")] + ".png"
    a, b = os.path.join(work, "auto", png), os.path.join(work, "off", png)
    if ice and os.path.exists(a) and os.path.exists(b) and not filecmp.cmp(a, b, shallow=False):
        differ += 1
print("records setting iCE: %d; drawn with bright backgrounds under --ice=auto: %d; "
      "others drawn so: %d" % (flagged, bright, stray))
print("their cells with the blink bit: %d; their PNGs (--tall) that differ from --ice=off: %d"
      % (cells, differ))
PY
