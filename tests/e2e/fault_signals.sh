#!/usr/bin/env bash
# Every signal that ends a program puts the terminal back: SIGTERM, SIGHUP, SIGINT, SIGQUIT
# and SIGSEGV, each sent at five moments (amview's browser, a drawing in progress, the screen
# saver, the configuration editor, and an am-proj application form); every other signal
# whose default action ends a process, in a drawing and in a form; and SIGINT, SIGTERM,
# SIGHUP and Ctrl+C in the middle of a 65-second delay before a character, which must end
# the viewer within two seconds. Each cell of the matrix is a session of its own on one tmux
# server, all driven at once, so the minute before the saver starts is waited only once. A
# cell passes when the terminal modes in the pane (stty -g) are the same before and after,
# the alternate screen is off, the cursor is shown, autowrap is on, and the program ended
# the way that signal ends it. Prints the matrix.
set -u
E2E_NAME=fault-signals
source "$(dirname "$0")/../support/tmux.sh"
need_programs

# The cells, signal:moment. CTRLC is the key, not a signal.
CELLS=()
for sig in TERM HUP INT QUIT SEGV; do
  for m in browser drawing saver editor form; do CELLS+=("$sig:$m"); done
done
for sig in ALRM USR1 USR2 VTALRM PROF XCPU SYS TRAP PWR IO STKFLT RTMIN; do
  CELLS+=("$sig:drawing" "$sig:form")
done
for sig in INT TERM HUP CTRLC; do CELLS+=("$sig:delay"); done
SIGNALS=(TERM HUP INT QUIT SEGV ALRM USR1 USR2 VTALRM PROF XCPU SYS TRAP PWR IO STKFLT RTMIN CTRLC)
MOMENTS=(browser drawing saver editor form delay)
WAIT_STEPS=200        # 0.05 s each: 10 s for a screen to show or a program to end
DELAY_END_STEPS=40    # 2 s for a program to end in the middle of a long delay
SAVER_WAIT_STEPS=1800 # 90 s: the saver starts after a minute without a key

# The exit status a signal leaves: the shell's 128 + n for a death by signal; Ctrl-Break
# (SIGINT, Ctrl+C) is the program's own end, 255 for the viewer and 1 for am-proj.
expected_status() {
  case $1 in
    INT | CTRLC) [ "$2" = form ] && echo 1 || echo 255 ;;
    *) echo $((128 + $(kill -l "$1"))) ;;
  esac
}

# The art: one file that takes a minute to draw at speed 10, so a drawing is caught midway.
mkdir -p "$WORK/art"
for i in $(seq -w 1 100); do
  printf '\033[1;33mDRAWING %s ..................................................\r\n' "$i"
done >"$WORK/art/BIG.ANS"

# Prepares cell $1 ($2 signal, $3 moment): its directory, CONFIG or screen files, run script.
# The delay moment draws at speed 65535: 65 seconds before each character.
prepare() {
  local d=$WORK/$1 program=$VIEWER speed=10
  [ "$3" = delay ] && speed=65535
  [ "$3" = form ] && program=$PROJ
  program_script "$d" "exec '$program'"
  if [ "$3" = form ]; then
    cp "$SRC"/am-proj/*.ans "$d/start/"
  else
    printf '%s\r\n*.ANS\r\n%s\r\n' "$WORK/art" "$speed" >"$d/start/CONFIG"
  fi
  program_session "$1" "$d"
}

pane() { tm capture-pane -p -t "$1" 2>/dev/null; }
# Waits until session $1 shows $2, for at most $3 steps of 0.05 s.
wait_for() {
  for _ in $(seq "${3:-$WAIT_STEPS}"); do pane "$1" | grep -qF -- "$2" && return 0; sleep 0.05; done
  return 1
}

# Brings cell $1 to moment $2; fails when a screen on the way never shows.
reach() {
  local s=$1
  if [ "$2" = form ]; then
    wait_for "$s" "AZuRMoN:>" || return 1
    tm send-keys -t "$s" -l distro && tm send-keys -t "$s" Enter
    wait_for "$s" "What is your real name?"
    return
  fi
  wait_for "$s" "presents....." || return 1
  tm send-keys -t "$s" Space
  wait_for "$s" "Press any Key" || return 1
  tm send-keys -t "$s" Space
  wait_for "$s" "BIG.ANS" || return 1
  case $2 in
    drawing) tm send-keys -t "$s" Enter && wait_for "$s" "DRAWING 002" ;;
    saver) wait_for "$s" "Screen Saver" "$SAVER_WAIT_STEPS" ;;
    editor) tm send-keys -t "$s" c && wait_for "$s" "Current Directory" ;;
    # The screen is cleared, then the first character waits its 65 seconds.
    delay) tm send-keys -t "$s" Enter && sleep 1 && ! pane "$s" | grep -qF "BIG.ANS" ;;
    *) true ;;
  esac
}

# Drives cell $1 ($2 signal, $3 moment) and writes its verdict to $WORK/$1/verdict.
run_cell() {
  local d=$WORK/$1 verdict=no why= steps=$WAIT_STEPS
  [ "$3" = delay ] && steps=$DELAY_END_STEPS
  if ! reach "$1" "$3"; then
    why="never reached the $3"
  else
    if [ "$2" = CTRLC ]; then tm send-keys -t "$1" C-c; else kill -s "$2" "$(cat "$d/pid")"; fi
    for _ in $(seq "$steps"); do [ -s "$d/after" ] && break; sleep 0.05; done
    if [ ! -s "$d/after" ]; then
      why="did not end within $((steps / 20)) s"
    elif [ -n "$(terminal_left_broken "$1" "$d")" ]; then
      why=$(terminal_left_broken "$1" "$d")
    elif [ "$(cat "$d/rc")" != "$(expected_status "$2" "$3")" ]; then
      why="exit status $(cat "$d/rc"), want $(expected_status "$2" "$3")"
    else
      verdict=yes
    fi
  fi
  echo "$verdict" >"$d/verdict"
  [ -n "$why" ] && { echo "SIG$2 in the $3: $why"; echo "--- pane:"; pane "$1"; } >"$d/why"
  return 0
}

tm start-server
tm set-option -g exit-empty off 2>/dev/null
for c in "${CELLS[@]}"; do prepare "${c/:/-}" "${c%%:*}" "${c#*:}"; done
for c in "${CELLS[@]}"; do run_cell "${c/:/-}" "${c%%:*}" "${c#*:}" & done
wait

status=0
printf '%-10s' signal; printf ' %-8s' "${MOMENTS[@]}"; echo
for sig in "${SIGNALS[@]}"; do
  printf '%-10s' "$([ "$sig" = CTRLC ] && echo Ctrl+C || echo "SIG$sig")"
  for m in "${MOMENTS[@]}"; do
    v=-
    if [ -d "$WORK/$sig-$m" ]; then
      v=$(cat "$WORK/$sig-$m/verdict" 2>/dev/null || echo no)
      [ "$v" = yes ] || status=1
    fi
    printf ' %-8s' "$v"
  done
  echo
done
if [ $status -ne 0 ]; then
  cat "$WORK"/*/why 2>/dev/null
  echo "FAIL: a signal left the terminal broken"
  exit 1
fi
echo "PASS"
