#!/usr/bin/env bash
# Escape while a bzip2 member of the viewer's pack is drawn, in a real terminal (tmux),
# with the key after it typed while a block may still be decoding. A bzip2 block takes
# tens of milliseconds to decode, and a key typed meanwhile must still be read as it
# comes: read together after the block, Escape and the Down behind it would be one
# Alt+Down key, dropped by the drawing, and the Escape lost. Each round draws the member
# anew, presses Escape and 50 ms later Down (ESCDELAY=10, so they are two keys by their
# timing), then wants the browser's names painted over the picture and the bar moved,
# and the names still there after a resize; last, Escape in the browser ends the viewer.
set -u
E2E_NAME=viewer-pack-escape
source "$(dirname "$0")/../support/tmux.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
VIEWER=${AM_BIN:?AM_BIN not set}/amview/amview
[ -x "$VIEWER" ] || { echo "FAIL: $VIEWER not built"; exit 1; }

# Rows of varied text, so the blocks are slow to decode; about 12 MB drawn.
python3 - "$WORK" <<'PY'
import random, sys, zipfile
random.seed(7)
abc = b"abcdefghijklmnopqrstuvwxyz0123456789 #@%&*"
rows = b"".join(b"\x1b[1;3%dm ROW %06d %s\r\n" % (i % 7 + 1, i, bytes(random.choices(abc, k=60)))
                for i in range(150000))
with zipfile.ZipFile(sys.argv[1] + "/slow.zip", "w", zipfile.ZIP_BZIP2) as z:
    z.writestr("BIG.ANS", rows)
    z.writestr("SMALL.ANS", b"\x1b[1;32mSMALL PIECE\r\n")
PY
printf 'slow.zip\r\n*.ANS\r\n0\r\n' >"$WORK/CONFIG"
E2E_ENV="TERM=xterm-256color COLORTERM=truecolor ESCDELAY=10"
start_program "$WORK/run" "cd '$WORK' && exec '$VIEWER'"
to_browser "SMALL.ANS"

# True when the pane shows the two names painted over rows of the picture.
names_over_art() {
  local p
  p=$(pane)
  grep -qF "BIG.ANS" <<<"$p" && grep -qF "SMALL.ANS" <<<"$p" && grep -qF " ROW " <<<"$p"
}
for round in $(seq 10); do
  tm send-keys -t t Enter
  wait_for " ROW "
  sleep "0.$((round % 5 + 2))$((round % 2 * 5))"
  tm send-keys -t t Escape
  sleep 0.05
  tm send-keys -t t Down
  for _ in $(seq 60); do names_over_art && break; sleep 0.05; done
  names_over_art || fail "round $round: Escape did not end the drawing"
  pane | grep -qF "Press any Key" && fail "round $round: the member was drawn to its end"
  # The bar moved to the second name: the Down reached the browser.
  [ "$(cells 3 3 9 | cut -d' ' -f2)" = "0,0,170/170,170,170" ] ||
    fail "round $round: the bar is not on SMALL.ANS: $(cells 3 3 9)"
  tm send-keys -t t Up
done

case_name="resize"
tm resize-window -t t -x 90 -y 30
sleep 0.5
names_over_art || fail "the names are gone after a resize"
tm send-keys -t t Escape
check_restored t "$WORK/run" 0
echo "ok: Escape in a bzip2 member, the key after it kept"
