#!/usr/bin/env bash
# make screenshots reproduces the README's pictures: am-shot takes every picture of every
# scene (each program ran its script to the end it should), each a whole 80x25 screen,
# equal to the one in docs/screens. A failed scene leaves the pictures already there as
# they were.
set -u
B=${AM_BIN:?AM_BIN not set}
S=${AM_SRC:?AM_SRC not set}
SHOT="$B/tools/am-shot"
# docs/screens is drawn with the IBM VGA font of fonts-pc, which am-shot takes when no
# AM_RENDER_FONT names another.
FONT=/usr/share/fonts/pc/Px_IBM_VGA8.ttf
unset AM_RENDER_FONT
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$SHOT" ] || fail "$SHOT not built"
[ -r "$FONT" ] || { echo "SKIP: no font $FONT (scripts/install_deps installs fonts-pc)"; exit 0; }

"$SHOT" --art "$S/art" --screens "$S/am-proj" "$WORK/out" > "$WORK/log" 2>&1 ||
  fail "am-shot: exit status $?: $(tail -5 "$WORK/log")"
# ice-*.png are am-render's (below); terminal_images.png is a screenshot of real terminals
# (make terminal-screenshots).
want=$(cd "$S/docs/screens" && ls *.png | grep -v '^ice-' | grep -vx terminal_images.png | sort)
got=$(cd "$WORK/out" && ls -A | sort)
[ "$want" = "$got" ] || fail "pictures taken: $got; in docs/screens: $want"
for p in $want; do
  # The PNG header: width and height in pixels, 8x16 a cell.
  size=$(od -An -tx1 -j16 -N8 "$WORK/out/$p" | tr -d ' \n')
  [ "$size" = "0000028000000190" ] || fail "$p is not 640x400 (header $size)"
  cmp -s "$S/docs/screens/$p" "$WORK/out/$p" ||
    fail "$p differs from docs/screens/$p: run make screenshots and look at it"
done

# The two pictures of iCE colours are am-render's, of the piece its script makes.
python3 "$S/scripts/make_ice_sample.py" "$WORK/ice.ans" || fail "no iCE sample piece"
for mode in off auto; do
  "$B/am-render/am-render" --png "$WORK/ice-$mode.png" --ice=$mode "$WORK/ice.ans" ||
    fail "am-render --ice=$mode: exit status $?"
  cmp -s "$S/docs/screens/ice-$mode.png" "$WORK/ice-$mode.png" ||
    fail "ice-$mode.png differs from am-render's: run make screenshots and look at it"
done

# A scene that cannot start (no art) fails, and touches none of the pictures there.
cp "$WORK/out/help.png" "$WORK/help.before"
"$SHOT" --art "$WORK/none" --screens "$S/am-proj" "$WORK/out" viewer > "$WORK/log" 2>&1 &&
  fail "am-shot without art succeeded"
grep -q "scene viewer failed" "$WORK/log" || fail "no report of the failed scene: $(cat "$WORK/log")"
cmp -s "$WORK/help.before" "$WORK/out/help.png" || fail "a failed scene changed help.png"
[ -z "$(cd "$WORK/out" && ls -A | grep -v '\.png$')" ] || fail "a scratch folder was left behind"
echo "PASS"
