# The viewer in a real graphics terminal, screen by screen against am-render's pictures of
# the same screens: the presents screen, the test piece (image_test_piece.py) drawn, and
# the help screen. Sourced after tmux.sh and x_terminal.sh.
#
# The picture of a screen is the raster of its 80x25 cells at the largest whole scale the
# window holds, its top-left corner centred and then moved up and left onto a cell's
# corner; the cells around it are black text.

# Fails unless the programs are built; makes the viewer's folder ($WORK/start, its CONFIG
# naming $WORK/art, which holds the piece alone) and the pictures at scale 1 and 2:
# $WORK/want/{presents,piece,help}-N.png.
viewer_pictures_prepare() {
  need_programs
  local render=$AM_BIN/am-render/am-render shot=$AM_BIN/tools/am-shot n
  [ -x "$render" ] || fail "$render not built"
  [ -x "$shot" ] || fail "$shot not built"
  mkdir -p "$WORK/art" "$WORK/start" "$WORK/want"
  python3 "$SRC/tests/support/image_test_piece.py" >"$WORK/art/PIECE.ANS" || fail "no test piece"
  printf '%s\r\n*.ANS\r\n0\r\n' "$WORK/art" >"$WORK/start/CONFIG"
  for n in 1 2; do
    "$render" --png "$WORK/want/piece-$n.png" --font-width 9 --scale "$n" "$WORK/art/PIECE.ANS" ||
      fail "am-render could not draw the piece"
    # The help and presents screens as the viewer draws them, by the viewer's own
    # functions on the headless console.
    "$shot" --art "$SRC/art" --screens "$SRC/am-proj" --font-width 9 --scale "$n" \
      "$WORK/shots-$n" viewer >"$WORK/am-shot.log" 2>&1 || fail "am-shot: $(tail -3 "$WORK/am-shot.log")"
    mv "$WORK/shots-$n/help.png" "$WORK/want/help-$n.png"
    mv "$WORK/shots-$n/presents.png" "$WORK/want/presents-$n.png"
  done
}

# Checks that the picture standing in the window (X_FOUND, from x_wait_picture) is where
# the picture of scale $1 belongs in a window of $2 x $3 cells of $4 x $5 pixels, and
# that its colours are within $6 of am-render's; prints the figure under the name $7.
viewer_picture_placed() {
  local scale=$1 cols=$2 rows=$3 cw=$4 ch=$5 tolerance=$6 name=$7 x y d
  x=$(( ((cols * cw - 720 * scale) / 2) / cw * cw ))
  y=$(( ((rows * ch - 400 * scale) / 2) / ch * ch ))
  [[ $X_FOUND =~ ^found\ at\ ([0-9]+),([0-9]+),\ largest\ channel\ difference\ ([0-9]+)$ ]] ||
    fail "$name: $X_FOUND"
  [ "${BASH_REMATCH[1]},${BASH_REMATCH[2]}" = "$x,$y" ] ||
    fail "$name: the picture is at ${BASH_REMATCH[1]},${BASH_REMATCH[2]}, want $x,$y (centred on a cell)"
  d=${BASH_REMATCH[3]}
  [ "$d" -le "$tolerance" ] || fail "$name: a channel differs by $d (at most $tolerance)"
  echo "$name: largest channel difference $d"
}

# In terminal $1, in a window of $2 x $3 cells, which holds the screen at scale $4: the
# viewer shows the presents screen, the piece (all but the bottom row, where the key-wait
# marquee runs) and the help screen as am-render draws them, each channel within $5, and
# after Escape it ends with exit status 0 and no picture left in the window.
viewer_pictures_check() {
  local kind=$1 cols=$2 rows=$3 scale=$4 tolerance=$5 started name w h cw ch
  local want=$WORK/want
  started=$(date +%s%N)
  program_script "$WORK/run" "exec '$VIEWER'"
  cp "$WORK/start/CONFIG" "$WORK/run/start/CONFIG"
  x_terminal_start "$kind" "$cols" "$rows" "$WORK/run"
  name="$kind-scale-$scale"
  read -r w h < <(x_window_size)
  cw=$((w / cols)) ch=$((h / rows))
  (( 720 * scale <= w && 400 * scale <= h && (720 * (scale + 1) > w || 400 * (scale + 1) > h) )) ||
    fail "$name: a window of ${w}x${h} pixels does not hold the screen at scale $scale exactly"
  x_wait_picture "$want/presents-$scale.png" "$name-presents" --tolerance "$tolerance"
  viewer_picture_placed "$scale" "$cols" "$rows" "$cw" "$ch" "$tolerance" "$name presents"
  # Keys are typed ahead, as on DOS: the title's marquee, the browser's Enter on the piece.
  x_keys space space Return
  x_wait_picture "$want/piece-$scale.png" "$name-piece" --tolerance "$tolerance" \
    --rows $((384 * scale))
  viewer_picture_placed "$scale" "$cols" "$rows" "$cw" "$ch" "$tolerance" "$name piece"
  # A key is dropped while the file is drawn, which goes on past the last cell shown (a
  # line end, a colour): the keys go in once the marquee moves under the piece.
  x_wait_change "$name: the marquee under the piece"
  "$X_SHOT" find "$WORK/shot.xwd" "$want/piece-$scale.png" --tolerance "$tolerance" \
    --rows $((384 * scale)) >/dev/null || fail "$name: the piece changed under the marquee"
  x_keys space F1
  x_wait_picture "$want/help-$scale.png" "$name-help" --tolerance "$tolerance"
  viewer_picture_placed "$scale" "$cols" "$rows" "$cw" "$ch" "$tolerance" "$name help"
  x_keys space Escape
  wait_file "$WORK/run/rc"
  [ "$(cat "$WORK/run/rc")" = 0 ] || fail "$name: exit status $(cat "$WORK/run/rc"), want 0"
  x_wait_still true
  "$X_SHOT" find "$WORK/shot.xwd" "$want/help-$scale.png" --tolerance "$tolerance" >/dev/null &&
    { x_keep_shot "$WORK/shot.xwd" "$name-after"; fail "$name: the help screen stayed in the window after the end"; }
  x_terminal_end
  echo "$name: $(( ($(date +%s%N) - started) / 1000000 )) ms"
}
