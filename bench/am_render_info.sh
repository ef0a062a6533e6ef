#!/usr/bin/env bash
# The SAUCE records of a collection: am-render --info --json over every file of the art
# folder, best of 5 runs, as files a second; and the same files' records counted (those with
# one, those asking for iCE colours). Asserts nothing and never fails.
# Usage: bench/am_render_info.sh [BUILD_DIR] [ART_DIR]
#   ART_DIR (or AM_CORPUS): a folder of art; by default /work/shared/corpus.
set -u
. "$(dirname "$0")/am_render_lib.sh"
mapfile -t files < <(find "$art" -maxdepth 1 -type f | sort)
[ ${#files[@]} -gt 0 ] || { echo "no files in $art; nothing to measure"; exit 0; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
best=""
for _ in 1 2 3 4 5; do
  start=$(now_ns)
  "$render" --info --json "${files[@]}" > "$out" 2>/dev/null
  t=$(($(now_ns) - start))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
records=$(grep -vc '"sauce":null' "$out")
ice=$(grep -c '"ice":true' "$out")
echo "files: ${#files[@]}, $(cat "${files[@]}" | wc -c) bytes; with a record: $records, iCE: $ice"
awk -v n="${#files[@]}" -v ns="$best" \
  'BEGIN { printf "--info --json: %.3f s, %.0f files/s\n", ns / 1e9, n / (ns / 1e9) }'
