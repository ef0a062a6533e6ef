#!/usr/bin/env bash
# am-render --png --tall against Debian's ansilove on the same files: both write a PNG of
# the whole piece. Prints the total time of each over the set and their ratio; asserts
# nothing. Usage: bench/am_render_vs_ansilove.sh [BUILD_DIR] [ART_DIR]
#   (ART_DIR: a folder of .ans files; at least 50 of all sizes make a fair set)
set -u
build=${1:-build}
art=${2:-art}
render="$build/tools/am-render"
[ -x "$render" ] || { echo "no $render: build first" >&2; exit 1; }
command -v ansilove >/dev/null || { echo "ansilove is not installed (apt-get install ansilove); nothing to compare"; exit 0; }
mapfile -t files < <(find "$art" -maxdepth 1 -type f -iname '*.ans' | sort)
[ ${#files[@]} -gt 0 ] || { echo "no .ans files in $art" >&2; exit 1; }
[ ${#files[@]} -ge 50 ] || echo "note: only ${#files[@]} files; a fair comparison wants at least 50"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bytes=$(cat "${files[@]}" | wc -c)

# Runs one tool over every file; prints the seconds the whole set took.
time_set() {
  local start end i=0
  start=$(date +%s%N)
  for f in "${files[@]}"; do
    i=$((i + 1))
    "$@" "$out/$i.png" "$f" > /dev/null 2>&1 || echo "failed: $* $f" >&2
  done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

am_render() { "$render" --png "$1" --tall "$2"; }
ansilove_png() { ansilove -q -o "$1" "$2"; }

# One warm-up pass each, so both start with the files and libraries in the page cache.
time_set am_render > /dev/null
time_set ansilove_png > /dev/null
t_render=$(time_set am_render)
t_ansilove=$(time_set ansilove_png)
echo "files: ${#files[@]}, $bytes bytes"
echo "am-render --png --tall: ${t_render} s"
echo "ansilove:               ${t_ansilove} s"
echo "ratio am-render / ansilove: $(awk -v a="$t_render" -v b="$t_ansilove" 'BEGIN { printf "%.3f", a / b }')"
