#!/usr/bin/env bash
# A directory of 100,000 files in the viewer (a figure-printing script, not a test): half
# with valid 8.3 names, half with long names that get "~N" aliases (all of one stem, or each
# of its own), made in /tmp and removed afterwards. The list holds the first 5000 matches. Prints how long a scan takes (the
# configuration key's rescan, from the last key until the browser shows the list again), how
# long 49 PgDn take to reach the last page, whether Escape still ends the viewer, and its
# resident memory (lowest and highest sample, and the kernel's peak).
#   bench/scale_dir.sh [build dir]
set -u
BUILD=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/scale_lib.sh"
FILES=100000
PAGES=50  # 5000 entries, 100 to a page

# Fills $WORK/art with $FILES files; the long names share one stem ("same") or not ("own").
make_files() {
  rm -rf "$WORK/art"
  mkdir -p "$WORK/art"
  python3 - "$WORK/art" "$FILES" "$1" <<'PY'
import os, sys
d, n, stems = sys.argv[1], int(sys.argv[2]), sys.argv[3]
piece = b"\x1b[1;33mpiece\r\n"
for i in range(n):
    if i % 2 == 0:
        name = "P%06d.ANS" % i
    elif stems == "same":
        name = "long piece name %06d.ansi" % i
    else:
        name = "%06d long piece.ansi" % i
    with open(os.path.join(d, name), "wb") as f:
        f.write(piece)
PY
}

printf '%-8s %-12s %9s %10s %8s %13s %9s\n' files long_stems first_ms rescan_ms pgdn_ms rss_KiB peak_KiB
for stems in same own; do
  make_files "$stems"
  start_viewer "$WORK/art" 0
  first=$(to_browser "of $PAGES" 120) || { echo "the browser never showed ($first)"; continue; }
  sample_rss
  # The rescan: the configuration editor left unchanged, then the scan again.
  tm send-keys -t t c
  timed_wait "Current Directory" >/dev/null || { echo "no configuration screen"; continue; }
  tm send-keys -t t Enter Enter Enter n
  rescan=$(timed_wait "of $PAGES" 120)
  start=$(now_ms)
  for _ in $(seq $((PAGES - 1))); do tm send-keys -t t PgDn; done
  pgdn=$(timed_wait "Page $PAGES of $PAGES" 60)
  [ "$pgdn" = timeout ] || pgdn=$(($(now_ms) - start))
  read -r _ peak <<<"$(memory_kib)"
  end_viewer || echo "the viewer did not end on Escape"
  wait
  read -r lo hi <<<"$(rss_range)"
  printf '%-8s %-12s %9s %10s %8s %13s %9s\n' "$FILES" "$stems" "$first" "$rescan" "$pgdn" "$lo-$hi" "$peak"
done
echo "(first_ms: from the title's key, the 2 s wipe included)"
