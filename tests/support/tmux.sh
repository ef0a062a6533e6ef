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
# Sets SRC (the source tree), VIEWER and PROJ (amview and am-proj of the build under test);
# fails unless both are built.
need_programs() {
  SRC=${AM_SRC:?AM_SRC not set}
  VIEWER=${AM_BIN:?AM_BIN not set}/amview/amview
  PROJ=$AM_BIN/am-proj/am-proj
  [ -x "$VIEWER" ] || { echo "FAIL: $VIEWER not built"; exit 1; }
  [ -x "$PROJ" ] || { echo "FAIL: $PROJ not built"; exit 1; }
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
  rm -f "$d/before" "$d/after" "$d/rc" "$d/pid"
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
# Starts session $1 (E2E_COLS x E2E_ROWS, 80x25 unless set) running $2/run.sh of
# program_script, with the environment E2E_ENV (a 24-bit colour xterm unless set).
program_session() {
  tm new-session -d -s "$1" -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" \
    "env ${E2E_ENV:-TERM=xterm-256color COLORTERM=truecolor} sh $2/run.sh"
}
# On a fresh server, session t runs the shell line given after $1 through program_script
# in $1 (see there; the line starts in $1/start).
start_program() {
  local d=$1
  shift
  program_script "$d" "$@"
  fresh_server
  program_session t "$d"
}
# Takes amview in session t past its opening screens (the presents screen, then the title
# at its key wait), a Space each, and waits until the browser shows $1.
to_browser() {
  wait_for "presents....."
  tm send-keys -t t Space
  wait_for "Press any Key"
  tm send-keys -t t Space
  wait_for "$1"
}
# Why the terminal of session $1, whose program_script files are in $2, was not put back:
# the modes, the alternate screen, the cursor, autowrap, keypad mode. Prints nothing when
# it was.
terminal_left_broken() {
  local flags
  flags=$(tm display -p -t "$1" '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_cursor_flag} #{keypad_flag}')
  if ! cmp -s "$2/before" "$2/after"; then
    echo "terminal modes not put back: $(cat "$2/before") -> $(cat "$2/after")"
  elif [ "$flags" != "0 1 1 0 0" ]; then
    echo "alternate screen, cursor, autowrap, keypad modes after the end: $flags (want 0 1 1 0 0)"
  fi
}
# Waits up to 10 s for the program of session $1 (program_script files in $2) to end, and
# fails unless its exit status is $3 and it put the terminal back.
check_restored() {
  wait_file "$2/after"
  [ "$(cat "$2/rc")" = "$3" ] || fail "exit status $(cat "$2/rc"), want $3"
  local why
  why=$(terminal_left_broken "$1" "$2")
  [ -z "$why" ] || fail "$why"
}
# The text of row $1 from column $2, $3 cells long, and the colours of each of its cells as
# "r,g,b/r,g,b" (foreground/background; "d" for the terminal's default), from the cells of
# pane t as tmux holds them.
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
