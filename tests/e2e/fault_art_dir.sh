#!/usr/bin/env bash
# The art directory goes away (or, when not run as root, becomes unreadable) while amview
# runs: the viewer ends through error_end with the DOS error number as its exit status and
# "Runtime error NNN at ..." left in the terminal, and the terminal is put back.
#   removed, then Enter in the browser:        002 at open file "PIECE.ANS"
#   removed, then the configuration key:       003 at change directory "<art>"
#   removed while a file is being drawn:       the drawing goes on from the open file to its
#                                              end; Enter on it again: 002
#   no permission, then Enter:                 005 at open file "PIECE.ANS"
# Root reads any directory, so as root the last case runs the viewer as nobody (setpriv).
set -u
E2E_NAME=fault-art-dir
source "$(dirname "$0")/../support/tmux.sh"
VIEWER=${AM_BIN:?AM_BIN not set}/amview/amview
[ -x "$VIEWER" ] || { echo "FAIL: $VIEWER not built"; exit 1; }
# The cases take permissions away; give them back so the work folder can go.
e2e_cleanup() { chmod -R u+rwx "$WORK" 2>/dev/null; }
pane() { tm capture-pane -p -J -t t 2>/dev/null; }
fail() { echo "FAIL: $case_name: $*"; echo "--- pane:"; pane; exit 1; }

ART=$WORK/art
# Starts the viewer at speed $1 on a fresh art directory and brings it to the browser; with
# $2 = nobody, as that user, owning the art and the pane's terminal.
start() {
  local as= own=:
  rm -rf "$ART" "$WORK/start"
  mkdir -p "$ART" "$WORK/start"
  for i in 1 2 3 4 5 6 7 8; do printf '\033[1;33mPIECE LINE %s ..........................\r\n' "$i"; done >"$ART/PIECE.ANS"
  printf '%s\r\n*.ANS\r\n%s\r\n' "$ART" "$1" >"$WORK/start/CONFIG"
  if [ "${2:-}" = nobody ]; then
    chmod 755 "$WORK"
    chown -R nobody "$ART"
    own='chown nobody "$(tty)"'
    as='setpriv --reuid=nobody --regid=nogroup --clear-groups'
  fi
  start_program "$WORK" "$own; exec $as '$VIEWER'"
  to_browser "PIECE.ANS"
}
# Waits for the end: exit status $1, "Runtime error" text $2 in the terminal, the terminal
# put back.
check_end() {
  check_restored t "$WORK" "$1"
  pane | grep -qF -- "$2" || fail "no '$2' in the terminal"
  echo "ok: $case_name"
}

case_name="removed, then Enter"
start 0
rm -rf "$ART"
tm send-keys -t t Enter
check_end 2 'Runtime error 002 at open file "PIECE.ANS".'

case_name="removed, then the configuration key"
start 0
rm -rf "$ART"
tm send-keys -t t c
wait_for "Current Directory"
tm send-keys -t t Enter Enter Enter n
check_end 3 "Runtime error 003 at change directory \"$ART\"."

case_name="removed while drawing"
start 10
tm send-keys -t t Enter
wait_for "PIECE LINE 2"
rm -rf "$ART"
wait_for "PIECE LINE 8"
wait_for "Press any Key"
tm send-keys -t t Space
wait_for "PIECE.ANS"
tm send-keys -t t Enter
check_end 2 'Runtime error 002 at open file "PIECE.ANS".'

case_name="no permission, then Enter"
user=
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
    setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$VIEWER" && user=nobody
  [ -n "$user" ] || { echo "skipped: $case_name (root, and nobody cannot run the viewer)"; echo "PASS"; exit 0; }
fi
start 0 $user
chmod 000 "$ART"
tm send-keys -t t Enter
check_end 5 'Runtime error 005 at open file "PIECE.ANS".'

echo "PASS"
