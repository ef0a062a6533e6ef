#!/usr/bin/env bash
# Draws docs/screens/terminal_images.png: a sample piece in the viewer, in two kitty
# windows of 80x25 cells side by side, as text (AM_GRAPHICS=text) and as an image (the
# terminal asked). Runs on a virtual X server with the harness of the terminal image
# tests. Usage: scripts/terminal_pictures.sh BUILD [OUT.png]
set -u
[ $# -ge 1 ] || { echo "usage: $0 BUILD [OUT.png]" >&2; exit 2; }
SRC=$(cd "$(dirname "$0")/.." && pwd)
export AM_BIN=$(cd "$1" && pwd) AM_SRC=$SRC
OUT=${2:-$SRC/docs/screens/terminal_images.png}
PIECE=CITY.ANS  # one of our own samples (scripts/make_sample_art.py)
E2E_NAME=terminal-pictures
source "$SRC/tests/support/tmux.sh"
source "$SRC/tests/support/x_terminal.sh"
need_programs
x_need kitty
x_server_start
mkdir -p "$WORK/art"
cp "$SRC/art/$PIECE" "$WORK/art/"

# The top 24 rows of the window's cells (the marquee runs on the 25th) still in two
# screenshots in a row: the piece is drawn.
piece_still() {
  local w h
  read -r w h < <(x_window_size)
  "$X_SHOT" png "$WORK/shot.xwd" "$WORK/top.png" 0 0 "$w" $((h * 24 / 25)) || return 1
  cmp -s "$WORK/top.png" "$WORK/top.last.png" && return 0
  mv "$WORK/top.png" "$WORK/top.last.png"
  return 1
}

differs_from_empty() { ! cmp -s "$WORK/shot.xwd" "$WORK/empty.xwd"; }

# The viewer in kitty with the environment given, drawn to the piece; its window as $1.
picture_of() {
  local png=$1
  shift
  program_script "$WORK/run" "$* exec '$VIEWER'"
  printf '%s\r\n*.ANS\r\n0\r\n' "$WORK/art" >"$WORK/run/start/CONFIG"
  x_terminal_start kitty 80 25 "$WORK/run"
  # The window as it opened, empty: the presents screen is up once the window differs.
  x_shot "$WORK/empty.xwd"
  x_wait_still differs_from_empty
  x_keys space space Return
  rm -f "$WORK/top.last.png"
  for _ in $(seq 100); do
    x_shot "$WORK/shot.xwd"
    piece_still && break
    sleep 0.2
  done
  "$X_SHOT" png "$WORK/shot.xwd" "$png" || fail "cannot save the window"
  x_keys Escape
  x_terminal_end
}

picture_of "$WORK/text.png" AM_GRAPHICS=text
picture_of "$WORK/image.png"
"$X_SHOT" beside "$OUT" "$WORK/text.png" "$WORK/image.png" || fail "cannot set the two side by side"
echo "wrote $OUT"
