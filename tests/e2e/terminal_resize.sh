#!/usr/bin/env bash
# keyprobe in tmux as the window changes: a message while it is too small for a window, a
# window onto the screen around the cursor while it is smaller than the screen, a full
# repaint when it grows, the screen centred in a larger one on black, the same picture
# after a storm of resizes, 40-column modes two terminal columns a cell; and suspension by
# SIGTSTP (terminal put back while stopped, raw mode and a full repaint on SIGCONT); and
# under setsid, where no SIGWINCH comes, a resize seen without a key.
set -u
E2E_NAME=terminal-resize
source "$(dirname "$0")/../support/tmux.sh"
command -v perl >/dev/null || { echo "SKIP: perl is not installed"; exit 0; }
PROBE=${AM_BIN:?AM_BIN not set}/tools/keyprobe
[ -x "$PROBE" ] || { echo "FAIL: $PROBE not built"; exit 1; }
# Waits until a tmux format of the pane has a value.
wait_flag() {
  for _ in $(seq 100); do [ "$(tm display -p -t t "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "$1 is $(tm display -p -t t "$1"), expected $2"
}
# Starts keyprobe (arguments: width height keyprobe-arguments...) in a fresh session, as a
# job-control shell starts a foreground job: in a process group of its own that owns the
# terminal. (A stop signal to a process group without a parent outside it is discarded.)
JOB='use POSIX; $SIG{TTOU} = "IGNORE"; setpgid(0, 0); tcsetpgrp(0, getpgrp()); $SIG{TTOU} = "DEFAULT"; exec @ARGV'
start() {
  local w=$1 h=$2
  shift 2
  rm -f "$WORK/probe.pid"
  E2E_COLS=$w E2E_ROWS=$h start_program "$WORK" \
    "exec perl -e '$JOB' '$PROBE' --pidfile '$WORK/probe.pid' $*"
  for _ in $(seq 100); do [ -s "$WORK/probe.pid" ] && return 0; sleep 0.1; done
  fail "keyprobe did not start"
}
row() { tm capture-pane -p -t t | sed -n "$1p"; }

GLYPHS="αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"  # row 10 of keyprobe's screen
# Waits until pane row $1 is $2.
wait_row() {
  for _ in $(seq 50); do [ "$(row "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "row $1 is '$(row "$1")', want '$2'"
}
start 30 4
wait_for "need 20x5, have 30x4"
# 60x20: the window holds the cursor (column 1, row 24), so it shows rows 5-24.
tm resize-window -t t -x 60 -y 20
wait_row 6 "$GLYPHS"
[ "$(row 11)" = "Keys, newest last:" ] || fail "row 15 of the screen in the window: $(row 11)"
tm capture-pane -p -t t | grep -q "too small" && fail "message left behind"
tm send-keys -t t F1
wait_row 20 "key [0,59]"
# 70x30: all 25 rows, 70 columns of them, in rows 3-27.
tm resize-window -t t -x 70 -y 30
wait_for "keyprobe  truecolor"
wait_row 12 "$GLYPHS"
tm resize-window -t t -x 80 -y 25
wait_row 25 "mode 3 80x25$(printf '%68s' '#')"
[ "$(row 10)" = "$GLYPHS" ] || fail "glyphs after growing"

# A storm of resizes, through 1x1 and a moved window: afterwards the same picture, colours
# and all (but for row 13, whose blinking cells may be in either phase).
picture() { tm capture-pane -e -p -t t | sed 13d; }
before=$(picture)
for sz in 1x1 200x60 20x5 3x90 81x24 79x26 1x1 80x25; do
  tm resize-window -t t -x "${sz%x*}" -y "${sz#*x}"
done
for _ in $(seq 50); do [ "$(picture)" = "$before" ] && break; sleep 0.1; done
[ "$(picture)" = "$before" ] || { diff <(echo "$before" | cat -v) <(picture | cat -v); fail "a different picture after a storm of resizes"; }

# Larger: the screen in the middle, black all around it (rows 8-32, columns 11-90 of
# 100x40). Prints one character a cell: k for a black blank, . for anything else.
black_map() {
  tm capture-pane -e -N -p -t t | python3 -c '
import re, sys
bg = "d"
for line in sys.stdin.read().split("\n")[:-1]:
    out = ""
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(2) is not None:
            out += "k" if m.group(2) == " " and bg == "0,0,0" else "."
            continue
        p = [int(x) if x else 0 for x in m.group(1).split(";")]
        i = 0
        while i < len(p):
            if p[i] in (0, 49): bg = "d"
            elif p[i] in (38, 48) and i + 4 < len(p) and p[i + 1] == 2:
                if p[i] == 48: bg = "%d,%d,%d" % tuple(p[i + 2:i + 5])
                i += 4
            i += 1
    print(out)
'
}
tm resize-window -t t -x 100 -y 40
for _ in $(seq 50); do row 32 | grep -q '^ \{10\}mode 3 80x25 *#$' && break; sleep 0.1; done
row 32 | grep -q '^ \{10\}mode 3 80x25 *#$' || fail "bottom row of the screen in 100x40: $(row 32)"
row 8 | grep -q "^ \{11\}keyprobe  truecolor" || fail "top row of the screen in 100x40: $(row 8)"
map=$(black_map)
k100=$(printf 'k%.0s' $(seq 100)) k10=$(printf 'k%.0s' $(seq 10))
for r in 1 7 33 40; do
  [ "$(echo "$map" | sed -n "${r}p")" = "$k100" ] || fail "row $r around the screen is not black: $(echo "$map" | sed -n "${r}p")"
done
for r in 8 20 32; do
  line=$(echo "$map" | sed -n "${r}p")
  [ "${line:0:10}" = "$k10" ] && [ "${line:90:10}" = "$k10" ] || fail "the margins of row $r are not black: $line"
done

# Suspended: modes back as before while stopped, raw mode and the screen again after.
pid=$(cat "$WORK/probe.pid")
tty=$(tm display -p -t t '#{pane_tty}')
kill -TSTP "$pid"
wait_flag '#{alternate_on}' 0
ps -o stat= -p "$pid" | grep -q '^T' || fail "not stopped: $(ps -o stat= -p "$pid")"
[ "$(stty -g -F "$tty")" = "$(cat "$WORK/before")" ] || fail "stty while stopped: $(stty -g -F "$tty")"
kill -CONT "$pid"
wait_flag '#{alternate_on}' 1
wait_for "keyprobe  truecolor"
[ "$(stty -g -F "$tty")" != "$(cat "$WORK/before")" ] || fail "raw mode not entered again"
[ "$(row 17)" = "          $GLYPHS" ] || fail "no full repaint after continuing"
tm send-keys -t t F1
wait_for "key [0,59]"
tm send-keys -t t q
check_restored t "$WORK" 0

# 40 columns: two terminal columns a cell when 80 fit, one when they do not (centred in
# the 60).
start 80 25 --mode 1
wait_for "k e y p r o b e"
[ "$(row 5)" = "@ A B C D E F G H I J K L M N O P Q R S T U V W X Y Z [ \\ ] ^ _" ] || fail "40 columns doubled: $(row 5)"
tm resize-window -t t -x 60 -y 25
for _ in $(seq 50); do [ "$(row 5)" = '          @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_' ] && break; sleep 0.1; done
[ "$(row 5)" = '          @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_' ] || fail "40 columns in 60: $(row 5)"

# Under setsid the pane's terminal is not the controlling one: the resize is still seen,
# with no key to wake the program.
command -v setsid >/dev/null || { echo "SKIP: setsid is not installed"; exit 0; }
start_program "$WORK" "exec setsid -w '$PROBE'"
wait_for "keyprobe  truecolor"
tm resize-window -t t -x 30 -y 4
wait_for "need 20x5, have 30x4"
tm resize-window -t t -x 80 -y 25
wait_row 10 "$GLYPHS"
tm send-keys -t t q
check_restored t "$WORK" 0
echo "PASS"
