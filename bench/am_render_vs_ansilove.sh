#!/usr/bin/env bash
# A whole collection as PNGs with --tall: one am-render --out-dir call against Debian's
# ansilove run once per file (as it must be), over the same files, timed in one run. Prints
# both times and their ratio (the aim: at most 0.05), the files a second of am-render -j 1
# (the cost on one core), and the peak resident memory of the largest process of the
# am-render run. Asserts nothing and never fails.
# Usage: bench/am_render_vs_ansilove.sh [BUILD_DIR] [ART_DIR]
#   ART_DIR (or AM_CORPUS): a folder of .ans files, read where it is; by default the team's
#   corpus in /work/shared/corpus.
set -u
. "$(dirname "$0")/am_render_lib.sh"
mapfile -t files < <(find "$art" -maxdepth 1 -type f -iname '*.ans' | sort)
[ ${#files[@]} -gt 0 ] || { echo "no .ans files in $art; nothing to measure"; exit 0; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bytes=$(cat "${files[@]}" | wc -c)
echo "files: ${#files[@]}, $bytes bytes, from $art"

# am-render over the whole set in one call; extra arguments go before the files.
render_set() { rm -rf "$out/r"; "$render" --out-dir "$out/r" --png --tall "$@" "${files[@]}" 2>/dev/null; }
ansilove_set() {
  local i=0
  for f in "${files[@]}"; do
    i=$((i + 1))
    ansilove -q -o "$out/$i.png" "$f" > /dev/null 2>&1
  done
}

start=$(now_ns); render_set; t=$(($(now_ns) - start))  # the first pass warms the page cache
start=$(now_ns); render_set; t_render=$(($(now_ns) - start))
echo "am-render --out-dir --png --tall (one call, -j $(nproc)): $(seconds "$t_render") s"
start=$(now_ns); render_set -j 1; t_one=$(($(now_ns) - start))
echo "am-render -j 1: $(seconds "$t_one") s, $(awk -v n=${#files[@]} -v ns="$t_one" 'BEGIN { printf "%.0f", n / (ns / 1e9) }') files/s"
if [ -x /usr/bin/time ]; then
  peak=$( { /usr/bin/time -f '%M' "$render" --out-dir "$out/m" --png --tall "${files[@]}" 2>&1 >/dev/null; } | tail -1)
  echo "peak resident memory (largest process of the run): $peak KiB"
else
  echo "peak resident memory: not measured (/usr/bin/time is not installed: apt-get install time)"
fi
if command -v ansilove > /dev/null; then
  ansilove_set
  start=$(now_ns); ansilove_set; t_ansilove=$(($(now_ns) - start))
  echo "ansilove, once per file: $(seconds "$t_ansilove") s"
  echo "ratio am-render / ansilove: $(awk -v a="$t_render" -v b="$t_ansilove" 'BEGIN { printf "%.3f", a / b }') (aim: at most 0.05)"
else
  echo "ansilove is not installed (apt-get install ansilove): no comparison"
fi
