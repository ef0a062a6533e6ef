#!/usr/bin/env bash
# A pack against its files: the .ans files of the corpus zipped into one pack (made here, in
# a temporary folder), then am-render --out-dir --dump on the pack and on the same files
# unpacked, timed in one run. Prints both times and their ratio (the aim: at most 1.2), and
# the same with one worker. Asserts nothing and never fails.
# Usage: bench/am_render_pack_vs_files.sh [BUILD_DIR] [ART_DIR]
#   ART_DIR (or AM_CORPUS): a folder of .ans files; by default /work/shared/corpus.
set -u
. "$(dirname "$0")/am_render_lib.sh"
command -v python3 > /dev/null || { echo "python3 is not installed: no pack to measure"; exit 0; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/files"
find "$art" -maxdepth 1 -type f -iname '*.ans' -exec cp {} "$out/files/" \;
mapfile -t files < <(find "$out/files" -type f | sort)
[ ${#files[@]} -gt 0 ] || { echo "no .ans files in $art; nothing to measure"; exit 0; }
python3 - "$out/corpus.zip" "${files[@]}" <<'PY' || { echo "cannot make the pack"; exit 0; }
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for f in sys.argv[2:]:
        z.write(f, os.path.basename(f))
PY
echo "files: ${#files[@]}, $(cat "${files[@]}" | wc -c) bytes; pack: $(wc -c < "$out/corpus.zip") bytes"

# One run of am-render --out-dir; extra arguments first. Prints its time in ns.
timed() {
  rm -rf "$out/r"
  local start; start=$(now_ns)
  "$render" --out-dir "$out/r" --dump "$@" 2>/dev/null
  echo $(($(now_ns) - start))
}
best_of_3() {
  local best="" t
  for _ in 1 2 3; do
    t=$(timed "$@")
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
for jobs in "" "-j 1"; do
  timed $jobs "${files[@]}" > /dev/null  # warms the page cache
  t_files=$(best_of_3 $jobs "${files[@]}")
  t_pack=$(best_of_3 $jobs "$out/corpus.zip")
  label=${jobs:-"-j $(nproc)"}
  echo "am-render --out-dir --dump $label: files $(seconds "$t_files") s, pack $(seconds "$t_pack") s," \
       "ratio pack / files $(awk -v a="$t_pack" -v b="$t_files" 'BEGIN { printf "%.2f", a / b }') (aim: at most 1.2)"
done
