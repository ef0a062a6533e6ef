#!/usr/bin/env bash
# keyprobe in tmux as the window changes: a message while it is too small, a full repaint
# when it grows, the screen in the top-left corner of a larger one, 40-column modes two
# terminal columns a cell; and suspension by SIGTSTP (terminal put back while stopped,
# raw mode and a full repaint on SIGCONT).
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
  fresh_server
  rm -f "$WORK/pid"
  tm new-session -d -s t -x "$w" -y "$h" \
    "stty -g > $WORK/before; env TERM=xterm-256color COLORTERM=truecolor perl -e '$JOB' $PROBE --pidfile $WORK/pid $*; sleep 600"
  for _ in $(seq 100); do [ -s "$WORK/pid" ] && return 0; sleep 0.1; done
  fail "keyprobe did not start"
}
row() { tm capture-pane -p -t t | sed -n "$1p"; }

start 60 20
wait_for "Terminal too small: need 80x25, have 60x20"
tm resize-window -t t -x 70 -y 30
wait_for "Terminal too small: need 80x25, have 70x30"
tm resize-window -t t -x 80 -y 25
wait_for "keyprobe  truecolor"
[ "$(row 10)" = "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■" ] || fail "glyphs after growing"
tm capture-pane -p -t t | grep -q "too small" && fail "message left behind"

# Larger: the screen at the top left, the rest blank.
tm resize-window -t t -x 100 -y 30
wait_for "mode 3 80x25"
for _ in $(seq 50); do row 25 | grep -q '^mode 3 80x25 *#$' && break; sleep 0.1; done
row 25 | grep -q '^mode 3 80x25 *#$' || fail "bottom row in a larger window: $(row 25)"
[ -z "$(tm capture-pane -p -t t | sed -n 26,30p | tr -d ' \n')" ] || fail "rows below the screen are not blank"

# Suspended: modes back as before while stopped, raw mode and the screen again after.
pid=$(cat "$WORK/pid")
tty=$(tm display -p -t t '#{pane_tty}')
kill -TSTP "$pid"
wait_flag '#{alternate_on}' 0
ps -o stat= -p "$pid" | grep -q '^T' || fail "not stopped: $(ps -o stat= -p "$pid")"
[ "$(stty -g -F "$tty")" = "$(cat "$WORK/before")" ] || fail "stty while stopped: $(stty -g -F "$tty")"
kill -CONT "$pid"
wait_flag '#{alternate_on}' 1
wait_for "keyprobe  truecolor"
[ "$(stty -g -F "$tty")" != "$(cat "$WORK/before")" ] || fail "raw mode not entered again"
[ "$(row 10)" = "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■" ] || fail "no full repaint after continuing"
tm send-keys -t t F1
wait_for "key [0,59]"
tm send-keys -t t q
wait_flag '#{alternate_on}' 0

# 40 columns: two terminal columns a cell when 80 fit, one when they do not.
start 80 25 --mode 1
wait_for "k e y p r o b e"
[ "$(row 5)" = "@ A B C D E F G H I J K L M N O P Q R S T U V W X Y Z [ \\ ] ^ _" ] || fail "40 columns doubled: $(row 5)"
tm resize-window -t t -x 60 -y 25
for _ in $(seq 50); do [ "$(row 5)" = '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_' ] && break; sleep 0.1; done
[ "$(row 5)" = '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_' ] || fail "40 columns in 60: $(row 5)"
echo "PASS"
