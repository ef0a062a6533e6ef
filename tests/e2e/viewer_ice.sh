#!/usr/bin/env bash
# iCE colours in the viewer, in a real terminal (tmux): a piece whose SAUCE record sets the
# iCE flag (scripts/make_ice_sample.py), drawn from a folder and from a zip.
#   AM_ICE=auto: its blinking cells show bright backgrounds (yellow behind "iCE colours",
#   where DOS showed brown), steadily; and the next member of the zip, the same piece
#   whose record says nothing of iCE, blinks again.
#   Without AM_ICE (as DOS drew it): brown, and blinking.
set -u
E2E_NAME=viewer-ice
source "$(dirname "$0")/../support/tmux.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
need_programs
mkdir -p "$WORK/art"
python3 "$SRC/scripts/make_ice_sample.py" "$WORK/art/ICE.ANS" || fail "fixture not made"
python3 "$SRC/scripts/make_ice_sample.py" "$WORK/PLAIN.ANS" 0 || fail "fixture not made"
python3 - "$WORK" <<'PY' || fail "zip not made"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/art.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[1] + "/art/ICE.ANS", "pieces/ICE.ANS")  # listed in this order
    z.write(sys.argv[1] + "/PLAIN.ANS", "PLAIN.ANS")
PY
YELLOW=255,255,85 BROWN=170,85,0

# The viewer on directory $1 with the environment $2, to the browser.
start() {
  printf '%s\r\n*.ANS\r\n0\r\n' "$1" >"$WORK/CONFIG"
  E2E_ENV="TERM=xterm-256color COLORTERM=truecolor $2" \
    start_program "$WORK/run" "cd '$WORK' && exec '$VIEWER'"
  to_browser "Page  1 of  1"
}
# Draws the entry under the bar and waits for the marquee.
draw() {
  tm send-keys -t t Enter
  wait_for "iCE colours"
  wait_for "Press any Key"
}
# "shown hidden": of 20 captures over a second, how often row 3 showed "iCE colours".
count_blink() {
  local shown=0 hidden=0
  for _ in $(seq 20); do
    if pane | sed -n 3p | grep -qF 'iCE colours'; then shown=$((shown + 1)); else hidden=$((hidden + 1)); fi
    sleep 0.05
  done
  echo "$shown $hidden"
}
# The background behind "iCE" is $1 and the title blinks ($2 = blinks) or not (steady).
expect_title() {
  local got shown hidden
  for _ in $(seq 20); do  # a blinking title in its visible phase
    got=$(cells 3 6 3)
    [ "${got:0:3}" = iCE ] && break
    sleep 0.05
  done
  [ "$got" = "iCE 0,0,0/$1" ] || fail "$case_name: row 3 shows '$got', want iCE on $1"
  read -r shown hidden <<<"$(count_blink)"
  if [ "$2" = blinks ]; then
    [ "$shown" -gt 0 ] && [ "$hidden" -gt 0 ] || fail "$case_name: shown $shown, hidden $hidden of 20"
  else
    [ "$hidden" -eq 0 ] || fail "$case_name: the title blinked ($hidden of 20 hidden)"
  fi
}

case_name="AM_ICE=auto, a folder"
start "$WORK/art" AM_ICE=auto
draw
expect_title "$YELLOW" steady
echo "ok: $case_name"

case_name="AM_ICE=auto, a zip's members"
start art.zip AM_ICE=auto
draw
expect_title "$YELLOW" steady
tm send-keys -t t Space
wait_for "Page  1 of  1"
tm send-keys -t t Down
draw
expect_title "$BROWN" blinks
echo "ok: $case_name"

case_name="as DOS drew it"
start "$WORK/art" ""
draw
expect_title "$BROWN" blinks
echo "ok: $case_name"
echo "PASS"
