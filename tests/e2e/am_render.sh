#!/usr/bin/env bash
# am-render on small fixtures of our own: the exact cell dump of the viewer's drawing, the
# standard-output form beside it, --tall, --png, and the failures.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# A row of the dump: the given cells, then blanks in light grey on black up to column 80.
row() {
  local cells=("$@") out="" i
  for ((i = 0; i < 80; i++)); do
    out+="${cells[i]:-2007}"
    [ "$i" -lt 79 ] && out+=" "
  done
  echo "$out"
}

# Bright red AB, a line end, C, then X at row 5, column 10; the last line end puts the
# cursor on row 6.
printf '\033[1;31mAB\033[0m\r\nC\033[5;10HX' > "$WORK/a.ans"
"$R" --dump "$WORK/a.ans" > "$WORK/dump" || fail "--dump exit status $?"
{
  echo "screen 80 25"
  row 410c 420c
  row 4307
  row; row
  row 2007 2007 2007 2007 2007 2007 2007 2007 2007 5807
  for _ in $(seq 20); do row; done
  echo "cursor 1 6"
} > "$WORK/want"
cmp -s "$WORK/want" "$WORK/dump" || fail "dump differs: $(diff "$WORK/want" "$WORK/dump" | head -5)"

# LF alone: the viewer draws a staircase, standard output (LF as CR LF) does not.
printf 'A\nB' > "$WORK/lf.ans"
[ "$("$R" --dump "$WORK/lf.ans" | sed -n 3p | cut -c1-9)" = "2007 4207" ] || fail "viewer: B not at column 2"
[ "$("$R" --stdout --dump "$WORK/lf.ans" | sed -n 3p | cut -c1-9)" = "4207 2007" ] || fail "--stdout: B not at column 1"

# --tall: 30 lines scroll 6 rows off; they come first, in order.
for i in $(seq 1 30); do printf 'line %d\r\n' "$i"; done > "$WORK/tall.ans"
"$R" --text --tall "$WORK/tall.ans" > "$WORK/tall" || fail "--tall exit status $?"
[ "$(wc -l < "$WORK/tall")" -eq 31 ] || fail "--tall gave $(wc -l < "$WORK/tall") rows, want 31"
sed 's/\x1b\[[0-9;]*m//g; s/ *$//' "$WORK/tall" | sed -n '1p;30p' | tr '\n' '|' | grep -qx 'line 1|line 30|' \
  || fail "--tall rows out of order"

# --png: 640 x 400 for the 80 x 25 screen.
"$R" --png "$WORK/a.png" "$WORK/a.ans" || fail "--png exit status $?"
[ "$(head -c 8 "$WORK/a.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$WORK/a.png" | tr -s ' ')" = " 0 0 2 128 0 0 1 144" ] || fail "PNG size"
# --font-width 9: the VGA's 720 x 400; --scale N: N times as wide and high.
png_size() { od -An -tu4 --endian=big -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //; s/ /x/'; }
for c in "--font-width 9|720x400" "--font-width=8|640x400" "--scale 2|1280x800" "--font-width 9 --scale 3|2160x1200"; do
  IFS='|' read -r opts want <<< "$c"
  # shellcheck disable=SC2086
  "$R" --png "$WORK/c.png" $opts "$WORK/a.ans" || fail "--png $opts: exit status $?"
  [ "$(png_size "$WORK/c.png")" = "$want" ] || fail "--png $opts: $(png_size "$WORK/c.png"), want $want"
done
# console-data's 8x16 font, named by AM_RENDER_FONT, draws the same size of picture.
PSF=/usr/share/consolefonts/default8x16.psf.gz
if [ -r "$PSF" ]; then
  AM_RENDER_FONT=$PSF "$R" --png "$WORK/p.png" --font-width 9 "$WORK/a.ans" || fail "--png with $PSF: $?"
  [ "$(png_size "$WORK/p.png")" = 720x400 ] || fail "--png with $PSF: $(png_size "$WORK/p.png")"
fi

# Failures: a clear message on standard error and exit status 2.
"$R" --dump "$WORK/none.ans" > /dev/null 2> "$WORK/err"; rc=$?
[ "$rc" -eq 2 ] && grep -q "cannot read .*none.ans: No such file or directory" "$WORK/err" || fail "missing file: $rc $(cat "$WORK/err")"
"$R" --dump "$WORK" > /dev/null 2> "$WORK/err"; rc=$?
[ "$rc" -eq 2 ] && grep -q "cannot read .*: Is a directory" "$WORK/err" || fail "directory: $rc $(cat "$WORK/err")"
AM_RENDER_FONT=$WORK/no-font.psf.gz "$R" --png "$WORK/b.png" "$WORK/a.ans" 2> "$WORK/err"; rc=$?
[ "$rc" -eq 2 ] && grep -q "cannot open the font" "$WORK/err" && [ ! -e "$WORK/b.png" ] || fail "missing font: $rc $(cat "$WORK/err")"
echo "PASS"
