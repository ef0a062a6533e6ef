#!/usr/bin/env bash
# Job control in a real shell, a table of rows, each in a pane of its own whose every byte
# out is logged (pipe-pane):
# - `amview &` in an interactive bash stops, sending the terminal nothing and changing none
#   of its modes; `kill %1` then ends it (status 143), the terminal still untouched;
# - `timeout 1 amview` in a script ends (status 124) and leaves the terminal as it was;
# - Ctrl+Z typed in a drawing, in the configuration editor and in an am-proj form stops
#   the program with the terminal put back (main screen, cursor, autowrap, modes); `fg`
#   repaints the screen and the program goes on where it was: the drawing goes on, the
#   half-typed line is still there and takes more.
set -u
E2E_NAME=terminal-job-control
source "$(dirname "$0")/../support/tmux.sh"
need_programs
command -v bash >/dev/null || { echo "SKIP: bash is not installed"; exit 0; }

# Twenty lines of art at speed 10: about 12 seconds to draw, so a drawing is caught midway.
mkdir -p "$WORK/art"
for i in $(seq -w 1 20); do
  printf '\033[1;33mDRAWING %s ..................................................\r\n' "$i"
done >"$WORK/art/BIG.ANS"
# An interactive bash whose prompt numbers its commands ("1 jc>", "2 jc>" ...), so a wait
# for the next prompt does not see an earlier one.
SHELL_LINE="PS1='\\# jc> ' exec bash --norc --noprofile --noediting -i"

# name | the shell line run.sh runs | the steps that drive it
ROWS=(
  "bg-kill|$SHELL_LINE|bg_kill"
  "timeout|timeout 1 '$VIEWER'|script_timeout"
  "ctrlz-drawing|$SHELL_LINE|ctrlz_drawing"
  "ctrlz-editor|$SHELL_LINE|ctrlz_editor"
  "ctrlz-form|$SHELL_LINE|ctrlz_form"
)

# Waits for the shell's prompt numbered $1.
wait_prompt() { wait_for "$1 jc>"; }
# Types a line into the shell of session t.
type_line() { tm send-keys -t t -l "$1" && tm send-keys -t t Enter; }
# Fails unless the terminal shows the main screen with the cursor on and autowrap, in the
# modes it had before the row's shell line ran, and unless nothing but plain text (no
# escape sequence) went to it when $1 is "untouched".
check_terminal() {
  local flags modes
  flags=$(tm display -p -t t '#{alternate_on} #{cursor_flag} #{wrap_flag}')
  [ "$flags" = "0 1 1" ] || fail "alternate screen, cursor, autowrap: $flags (want 0 1 1)"
  modes=$(stty -g -F "$(tm display -p -t t '#{pane_tty}')")
  [ "$modes" = "$(cat "$D/before")" ] || fail "terminal modes $modes, were $(cat "$D/before")"
  if [ "${1:-}" = untouched ] && grep -q $'\033' "$D/tty" 2>/dev/null; then
    fail "escape sequences sent to the terminal: $(cat -v "$D/tty")"
  fi
}
# Waits until the pane's alternate screen flag is $1.
wait_alternate() {
  for _ in $(seq 200); do [ "$(tm display -p -t t '#{alternate_on}')" = "$1" ] && return 0; sleep 0.05; done
  fail "alternate screen never became $1"
}
# Ends the shell with the status of its last command and checks it was $1.
exit_shell() {
  type_line exit
  check_restored t "$D" "$1"
}
# Types Ctrl+Z, checks the terminal is back as it was while the job is stopped, and brings
# the job back with fg.
suspend_and_fg() {
  tm send-keys -t t C-z
  wait_for "Stopped"
  wait_prompt 2
  wait_alternate 0
  check_terminal
  type_line fg
  wait_alternate 1
}

bg_kill() {
  wait_prompt 1
  type_line "'$VIEWER' & echo \$! >'$D/job'"
  wait_file "$D/job"
  local stopped=no
  for _ in $(seq 200); do
    ps -o stat= -p "$(cat "$D/job")" | grep -q '^T' && { stopped=yes; break; }
    sleep 0.05
  done
  [ $stopped = yes ] || fail "the background job did not stop: $(ps -o stat= -p "$(cat "$D/job")")"
  check_terminal untouched
  # kill %1 continues a job the shell knows is stopped, so that it can act on the signal.
  wait_prompt 2
  type_line jobs
  wait_for "Stopped"
  wait_prompt 3
  type_line 'kill %1'
  local gone=no
  for _ in $(seq 200); do
    ps -p "$(cat "$D/job")" >/dev/null || { gone=yes; break; }
    sleep 0.05
  done
  [ $gone = yes ] || fail "the job did not end: $(ps -o stat= -p "$(cat "$D/job")")"
  wait_prompt 4
  type_line jobs
  wait_for "Terminated"  # by that SIGTERM
  wait_prompt 5
  check_terminal untouched
  exit_shell 0
}

script_timeout() {
  check_restored t "$D" 124
  grep -q $'\033' "$D/tty" 2>/dev/null && fail "escape sequences sent to the terminal"
  return 0
}

ctrlz_drawing() {
  wait_prompt 1
  type_line "'$VIEWER'"
  to_browser "BIG.ANS"
  tm send-keys -t t Enter
  wait_for "DRAWING 02"
  suspend_and_fg
  wait_for "DRAWING 01"  # repainted: the alternate screen was entered empty
  local at
  at=$(pane | grep -o 'DRAWING [0-9]*' | tail -1)
  wait_for "DRAWING $(printf '%02d' $((10#${at#DRAWING } + 1)))"  # and the drawing goes on
  tm send-keys -t t Escape
  wait_for "BIG.ANS"
  tm send-keys -t t Escape
  wait_prompt 3
  exit_shell 0
}

ctrlz_editor() {
  wait_prompt 1
  type_line "'$VIEWER'"
  to_browser "BIG.ANS"
  tm send-keys -t t c
  wait_for "Current Directory"
  tm send-keys -t t -l "/tmp/xyz"
  wait_for "/tmp/xyz"
  suspend_and_fg
  wait_for "Current Directory"
  wait_for "/tmp/xyz"
  tm send-keys -t t -l "w"
  wait_for "/tmp/xyzw"
  tm send-keys -t t C-c  # Ctrl-Break still, not a signal character
  wait_prompt 3
  exit_shell 255
}

ctrlz_form() {
  wait_prompt 1
  type_line "'$PROJ'"
  wait_for "AZuRMoN:>"
  type_line distro
  wait_for "What is your real name?"
  tm send-keys -t t -l "Ann"
  suspend_and_fg
  wait_for "What is your real name?"
  wait_for "Ann"
  tm send-keys -t t -l "ette"
  wait_for "Annette"
  tm send-keys -t t C-c
  wait_prompt 3
  exit_shell 1
}

for row in "${ROWS[@]}"; do
  IFS='|' read -r name line steps <<<"$row"
  D=$WORK/$name
  PROGRAM_GATE=1 program_script "$D" "$line"
  cp "$SRC"/am-proj/*.ans "$D/start/"
  printf '%s\r\n*.ANS\r\n10\r\n' "$WORK/art" >"$D/start/CONFIG"
  fresh_server
  tm start-server
  tm set-option -g exit-empty off 2>/dev/null
  E2E_ENV=TERM=xterm-256color program_session t "$D"
  tm pipe-pane -t t -o "cat >> '$D/tty'"
  touch "$D/go"
  "$steps"
  echo "$name ok"
done
echo "PASS"
