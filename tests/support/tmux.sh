# What the end-to-end tests share: a tmux server of their own (a fresh one for every start,
# since a client can reach a server that is still shutting down), a work folder, the pane,
# waits and failure. Sourced after `set -u`, with E2E_NAME set to the test's name. A test
# that needs more put back at its end defines e2e_cleanup, run before the work folder goes.
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 0; }
WORK=$(mktemp -d)
E2E_RUN=0
SOCK=am-${E2E_NAME:-e2e}-$$-0
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; declare -F e2e_cleanup >/dev/null && e2e_cleanup; rm -rf "$WORK"' EXIT
pane() { tm capture-pane -p -t t 2>/dev/null; }
fail() { echo "FAIL: $*"; echo "--- pane:"; pane; exit 1; }
# Ends the running server and names a new one for the next new-session.
fresh_server() {
  tm kill-server 2>/dev/null
  E2E_RUN=$((E2E_RUN + 1))
  SOCK=am-${E2E_NAME:-e2e}-$$-$E2E_RUN
}
# Waits up to 10 s until the pane shows `text`.
wait_for() {
  for _ in $(seq 200); do pane | grep -qF -- "$1" && return 0; sleep 0.05; done
  fail "the pane never showed: $1"
}
# Waits up to 10 s until the file exists and is not empty.
wait_file() {
  for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.05; done
  fail "no $1"
}
# Writes $1/run.sh, which a session runs: it notes the terminal modes (stty -g) in
# $1/before, runs the shell line given as the rest of the arguments in $1/start (by a shell
# whose pid is in $1/pid: a line that execs the program lets a signal reach it alone),
# then notes the exit status in $1/rc and the modes in $1/after, and stays. With
# PROGRAM_GATE=1 it waits for the file $1/go before the line runs.
program_script() {
  local d=$1
  shift
  mkdir -p "$d/start"
  printf '%s\n' "$*" >"$d/command"
  {
    echo 'ulimit -c 0'
    [ "${PROGRAM_GATE:-0}" = 1 ] && echo "while [ ! -e '$d/go' ]; do sleep 0.05; done"
    echo "stty -g > '$d/before'"
    echo "cd '$d/start' && sh -c 'echo \$\$ > \"$d/pid\"; . \"$d/command\"'"
    echo "echo \$? > '$d/rc'"
    echo "stty -g > '$d/after'"
    echo 'sleep 600'
  } >"$d/run.sh"
}
# Why the terminal of session $1, whose program_script files are in $2, was not put back:
# the modes, the alternate screen, the cursor, autowrap. Prints nothing when it was.
terminal_left_broken() {
  if ! cmp -s "$2/before" "$2/after"; then
    echo "terminal modes not put back"
  elif [ "$(tm display -p -t "$1" '#{alternate_on} #{cursor_flag} #{wrap_flag}')" != "0 1 1" ]; then
    echo "alternate screen, hidden cursor or autowrap off left"
  fi
}
