#!/usr/bin/env bash
# The viewer's browser in a real terminal emulator (tmux), on 140 matching files: PgDn and
# End put the bar on entry 140 (column 2, row 20 of page 2, blue on light grey); Enter draws
# that file with the marquee under it; a key brings the browser back with the bar on the same
# entry; F1 shows the help screen and a key brings the browser back; Escape ends with the
# banner, exit code 0 and the terminal as it was.
set -u
E2E_NAME=browser-flow
source "$(dirname "$0")/../support/tmux.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
VIEWER=${AM_BIN:?AM_BIN not set}/amview/amview
[ -x "$VIEWER" ] || { echo "FAIL: $VIEWER not built"; exit 1; }
BAR="0,0,170/170,170,170"
# The bar on `name` at column 18, row 21: blue on light grey.
check_bar() {
  got=$(cells 21 18 8)
  [ "$got" = "$1 $BAR" ] || fail "cell 18,21: '$got', want '$1 $BAR'"
}

mkdir "$WORK/art"
for i in $(seq -w 1 140); do printf '\033[1;33mART FILE %s\r\n' "$i" >"$WORK/art/A$i.ANS"; done
mkdir "$WORK/start"
printf '%s\r\n*.ANS\r\n0\r\n' "$WORK/art" >"$WORK/start/CONFIG"
# The list is in directory order: entry 140 is the 140th name the directory gives.
last=$(cd "$WORK/art" && ls -U | sed -n 140p)
[ -n "$last" ] || fail "no fixture files"

start_program "$WORK" "exec '$VIEWER'"

wait_for "presents"
tm send-keys -t t x
wait_for "-="
tm send-keys -t t x
wait_for "Page  1 of  2"

tm send-keys -t t NPage
wait_for "Page  2 of  2"
tm send-keys -t t End
for _ in $(seq 50); do [ "$(cells 21 18 8)" = "$last $BAR" ] && break; sleep 0.1; done
check_bar "$last"

tm send-keys -t t Enter
wait_for "ART FILE ${last:1:3}"
wait_for "-="
tm send-keys -t t x
wait_for "Page  2 of  2"
check_bar "$last"

tm send-keys -t t F1
wait_for "Move Selection Bar"
tm send-keys -t t x
wait_for "Page  2 of  2"
check_bar "$last"

tm send-keys -t t Escape
check_restored t "$WORK" 0
tm capture-pane -p -t t | grep -qF "Thanks for using an AM program by ZUK!" || fail "no banner"
echo "PASS"
