#!/usr/bin/env bash
# How the programs take the terminal they are started in, or leave it alone. A table of
# starts, each in a pane of its own whose every byte is logged (pipe-pane):
# - a background job (and a start under timeout) with standard input and output
#   redirected ends by itself, is never stopped by the terminal, and sends it nothing;
#   SIGINT in the middle of its 65-second delay before a character (4 s in, after the
#   start-up wipe) ends it at once;
# - under setsid, with no controlling terminal, the terminal on standard input and output
#   is drawn on, and put back at the end;
# - TERM unset, dumb, or naming a terminal without cursor addressing (a terminfo entry made
#   here): one line on standard error, exit status 1, not one byte to the terminal; a TERM
#   terminfo does not know is drawn on as usual;
# - with no terminal at all, TERM=dumb changes nothing.
set -u
E2E_NAME=terminal-startup
source "$(dirname "$0")/../support/tmux.sh"
need_programs
command -v setsid >/dev/null || { echo "SKIP: setsid is not installed"; exit 0; }
PROGRAM_GATE=1
END_STEPS=200  # 0.05 s each: 10 s for a start to end

mkdir -p "$WORK/art"
printf '\033[1;33mhello\r\n' >"$WORK/art/HELLO.ANS"
# A terminal that can ring a bell and return the carriage, nothing more.
printf 'am-nocup|a terminal without cursor addressing,\n\tcols#80, lines#24, bel=^G, cr=\\r,\n' \
  >"$WORK/nocup.src"
tic -o "$WORK/terminfo" "$WORK/nocup.src" 2>/dev/null || { echo "FAIL: tic could not compile"; exit 1; }

# name | what is expected | the start, as a shell line ($D is the row's folder)
ROWS=(
  "bg-viewer|alone 0|set -m; '$VIEWER' </dev/null >/dev/null & wait \$!"
  "bg-proj|alone 1|set -m; '$PROJ' <\$D/answers >\$D/out & wait \$!"
  "timeout-viewer|alone 0|timeout 30 '$VIEWER' </dev/null >/dev/null"
  "bg-break-in-delay|alone 255|printf '%s\\r\\n*.ANS\\r\\n65535\\r\\n' '$WORK/art' >CONFIG; printf '  \\r' >keys; set -m; '$VIEWER' <keys >/dev/null & p=\$!; sleep 4; kill -INT \$p; wait \$p"
  "setsid-viewer|draws|exec setsid -w '$VIEWER'"
  "unknown-term|draws|TERM=am-unknown exec '$VIEWER'"
  "dumb-viewer|refused|TERM=dumb exec '$VIEWER' 2>\$D/err"
  "dumb-proj|refused|TERM=dumb exec '$PROJ' 2>\$D/err"
  "unset-viewer|refused|unset TERM; exec '$VIEWER' 2>\$D/err"
  "nocup-viewer|refused|TERMINFO='$WORK/terminfo' TERM=am-nocup exec '$VIEWER' 2>\$D/err"
  "nocup-proj|refused|TERMINFO='$WORK/terminfo' TERM=am-nocup exec '$PROJ' 2>\$D/err"
  "no-terminal-dumb|alone 0|TERM=dumb exec setsid -w '$VIEWER' </dev/null >/dev/null"
)

# Starts row $1 (folder $2, start line $3) in a session of its own with its bytes logged.
start_row() {
  local d=$2
  program_script "$d" "D='$d'; $3"
  cp "$SRC"/am-proj/*.ans "$d/start/"
  printf '%s\r\n*.ANS\r\n0\r\n' "$WORK/art" >"$d/start/CONFIG"
  printf 'quit\n' >"$d/answers"
  E2E_ENV=TERM=xterm-256color program_session "$1" "$d"
  tm pipe-pane -t "$1" -o "cat >> '$d/tty'"
  touch "$d/go"
}

ended() {
  for _ in $(seq "$END_STEPS"); do [ -s "$1/after" ] && return 0; sleep 0.05; done
  return 1
}

# The verdict on row $1 (folder $2, expectation $3): empty when it held.
judge() {
  local s=$1 d=$2 want=$3
  case $want in
    alone*)
      ended "$d" || { echo "did not end within 10 s (stopped by the terminal?)"; return; }
      [ "$(cat "$d/rc")" = "${want#alone }" ] || { echo "exit status $(cat "$d/rc"), want ${want#alone }"; return; }
      grep -q $'\033' "$d/tty" 2>/dev/null && { echo "sent escape sequences to the terminal"; return; }
      [ "$s" != bg-proj ] || grep -q "AZuRMoN" "$d/out" || { echo "no screens in its output"; return; }
      cmp -s "$d/before" "$d/after" || echo "terminal modes changed"
      ;;
    draws)
      wait_for "presents....."
      tm send-keys -t "$s" Space && wait_for "Press any Key"
      tm send-keys -t "$s" Space && wait_for "HELLO.ANS"
      tm send-keys -t "$s" Escape
      ended "$d" || { echo "did not end after Escape"; return; }
      [ "$(cat "$d/rc")" = 0 ] || { echo "exit status $(cat "$d/rc"), want 0"; return; }
      terminal_left_broken "$s" "$d"
      ;;
    refused)
      ended "$d" || { echo "did not end"; return; }
      [ "$(cat "$d/rc")" = 1 ] || { echo "exit status $(cat "$d/rc"), want 1"; return; }
      [ "$(wc -l <"$d/err")" = 1 ] && grep -q "needs a full-screen terminal" "$d/err" ||
        { echo "standard error is not the one line:"; cat "$d/err"; return; }
      grep -q $'\033' "$d/tty" 2>/dev/null && { echo "sent escape sequences to the terminal"; return; }
      cmp -s "$d/before" "$d/after" || echo "terminal modes changed"
      ;;
  esac
}

status=0
for row in "${ROWS[@]}"; do
  IFS='|' read -r name want line <<<"$row"
  fresh_server
  tm start-server
  tm set-option -g exit-empty off 2>/dev/null
  d=$WORK/$name
  # wait_for and fail look at the session named t.
  start_row t "$d" "$line"
  why=$(judge t "$d" "$want")
  printf '%-18s %-10s %s\n' "$name" "$want" "${why:-ok}"
  [ -z "$why" ] || status=1
done
[ $status -eq 0 ] || { echo "FAIL: a start took the terminal wrongly"; exit 1; }
echo "PASS"
