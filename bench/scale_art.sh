#!/usr/bin/env bash
# Huge art files in the viewer (a figure-printing script, not a test): a 1 GiB file of
# coloured lines and a 10 MiB file without a line end, each generated in /tmp and removed
# afterwards. For each: the time to draw it whole at speed 0 (until the marquee begins), the
# time Escape takes to end a drawing in progress (until the browser is back on the screen;
# at speed 0 for the big file, at speed 1 for the small one, which speed 0 draws in a blink),
# and the viewer's resident memory over both runs (lowest and highest sample, and the
# kernel's peak) — it stays flat, whatever the size.
#   bench/scale_art.sh [build dir]
set -u
BUILD=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/scale_lib.sh"
GIB=1024
DRAW_LIMIT_S=900
ESCAPE_AFTER_S=2

# Writes $2 MiB of `kind` to $1: lines of colour (CR LF line ends) or one line without an end.
generate() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, mib, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
if kind == "lines":
    line = b"".join(b"\x1b[1;%dm%s" % (31 + i % 7, bytes([65 + i % 26]) * 9) for i in range(7))
    unit = (line + b"\x1b[0m\r\n")
else:
    unit = b"\x1b[1;33mNO LINE END \x1b[0;36m" + bytes(range(0x20, 0x7f))
block = (unit * (1048576 // len(unit) + 1))[:1048576]
with open(path, "wb") as f:
    for _ in range(mib):
        f.write(block)
PY
}

printf '%-26s %6s %8s %7s %6s %10s %13s %9s\n' case MiB draw_s MiB/s speed escape_ms rss_KiB peak_KiB
for case in "lines 1024 0 1 GiB, coloured lines" "flat 10 1 10 MiB, no line end"; do
  read -r kind mib escape_speed label <<<"$case"
  rm -rf "$WORK/art"
  mkdir -p "$WORK/art"
  generate "$WORK/art/HUGE.ANS" "$mib" "$kind"
  : >"$WORK/rss.all"
  peak=0
  # Run 1: whole, to the marquee, at speed 0.
  start_viewer "$WORK/art" 0
  to_browser "HUGE.ANS" >/dev/null || { echo "$label: the browser never showed"; continue; }
  sample_rss
  tm send-keys -t t Enter
  draw_ms=$(timed_wait marquee "$DRAW_LIMIT_S")
  read -r _ p <<<"$(memory_kib)"
  [ "${p:-0}" -gt "$peak" ] && peak=$p
  end_viewer >/dev/null  # the key that ends the marquee
  timed_wait "HUGE.ANS" >/dev/null
  end_viewer || echo "$label: the viewer did not end on Escape"
  wait
  cat "$WORK/rss" >>"$WORK/rss.all"
  # Run 2: Escape while it draws.
  start_viewer "$WORK/art" "$escape_speed"
  to_browser "HUGE.ANS" >/dev/null || { echo "$label: the browser never showed"; continue; }
  sample_rss
  tm send-keys -t t Enter
  sleep "$ESCAPE_AFTER_S"
  if marquee_shown; then
    escape_ms="drawn-already"
  else
    tm send-keys -t t Escape
    escape_ms=$(timed_wait "HUGE.ANS")
  fi
  read -r _ p <<<"$(memory_kib)"
  [ "${p:-0}" -gt "$peak" ] && peak=$p
  end_viewer || echo "$label: the viewer did not end on Escape"
  wait
  cat "$WORK/rss" >>"$WORK/rss.all"
  mv "$WORK/rss.all" "$WORK/rss"
  read -r lo hi <<<"$(rss_range)"
  rate=$(awk -v m="$mib" -v ms="$draw_ms" 'BEGIN { if (ms + 0 > 0) printf "%.1f", m / (ms / 1000); else print "-" }')
  draw_s=$(awk -v ms="$draw_ms" 'BEGIN { if (ms + 0 > 0) printf "%.2f", ms / 1000; else print ms }')
  printf '%-26s %6s %8s %7s %6s %10s %13s %9s\n' "$label" "$mib" "$draw_s" "$rate" "$escape_speed" \
    "$escape_ms" "$lo-$hi" "$peak"
  rm -f "$WORK/art/HUGE.ANS"
done
