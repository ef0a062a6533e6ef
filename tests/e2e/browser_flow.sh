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
# The text of row $1 from column $2, $3 cells long, and the colours of each of its cells as
# "r,g,b/r,g,b" (foreground/background; "d" for the terminal's default), from the pane's cells
# as tmux holds them.
cells() {
  tm capture-pane -e -p -t t | python3 -c '
import re, sys
row, col, n = (int(a) for a in sys.argv[1:4])
line = sys.stdin.read().split("\n")[row - 1]
fg = bg = "d"
out = []
for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
    if m.group(2) is not None:
        out.append((m.group(2), fg + "/" + bg))
        continue
    p = [int(x) if x else 0 for x in m.group(1).split(";")]
    i = 0
    while i < len(p):
        if p[i] == 0: fg = bg = "d"
        elif p[i] == 39: fg = "d"
        elif p[i] == 49: bg = "d"
        elif p[i] in (38, 48) and i + 4 < len(p) and p[i + 1] == 2:
            c = "%d,%d,%d" % tuple(p[i + 2:i + 5])
            if p[i] == 38: fg = c
            else: bg = c
            i += 4
        i += 1
part = out[col - 1:col - 1 + n]
print("".join(ch for ch, _ in part), " ".join(sorted(set(c for _, c in part))))
' "$1" "$2" "$3"
}
BAR="0,0,170/170,170,170"
# The bar on `name` at column 18, row 21: blue on light grey.
check_bar() {
  got=$(cells 21 18 8)
  [ "$got" = "$1 $BAR" ] || fail "cell 18,21: '$got', want '$1 $BAR'"
}

mkdir "$WORK/art"
for i in $(seq -w 1 140); do printf '\033[1;33mART FILE %s\r\n' "$i" >"$WORK/art/A$i.ANS"; done
printf '%s\r\n*.ANS\r\n0\r\n' "$WORK/art" >"$WORK/CONFIG"
# The list is in directory order: entry 140 is the 140th name the directory gives.
last=$(cd "$WORK/art" && ls -U | sed -n 140p)
[ -n "$last" ] || fail "no fixture files"

cat >"$WORK/run.sh" <<SCRIPT
ulimit -c 0
cd "$WORK"
stty -g > "$WORK/before"
"$VIEWER"
echo \$? > "$WORK/rc"
stty -g > "$WORK/after"
sleep 600
SCRIPT
tm new-session -d -s t -x 80 -y 25 "env TERM=xterm-256color COLORTERM=truecolor sh $WORK/run.sh"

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
wait_file "$WORK/after"
[ "$(cat "$WORK/rc")" = 0 ] || fail "exit status $(cat "$WORK/rc"), expected 0"
cmp -s "$WORK/before" "$WORK/after" || fail "stty -g changed"
tm capture-pane -p -t t | grep -qF "Thanks for using an AM program by ZUK!" || fail "no banner"
flags=$(tm display -p -t t '#{alternate_on} #{cursor_flag} #{wrap_flag}')
[ "$flags" = "0 1 1" ] || fail "alternate screen, cursor, autowrap after the end: $flags (want 0 1 1)"
echo "PASS"
