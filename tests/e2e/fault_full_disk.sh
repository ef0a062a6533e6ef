#!/usr/bin/env bash
# No room to write: CONFIG (amview, the editor's Y) and an application file (am-proj, the
# distro form) on a full disk (a small tmpfs, filled; when it cannot be mounted here, that
# part is skipped) and under a file-size limit (ulimit -f 0). The old file stays byte for
# byte, no temporary is left behind, the error is reported as each program reports a failed
# write (amview: "Runtime error 101 at write file "CONFIG"." and exit status 101; am-proj:
# "Error opening file." and the form goes on to its banner), and the terminal is put back.
set -u
E2E_NAME=fault-full-disk
source "$(dirname "$0")/../support/tmux.sh"
need_programs
DISK=$WORK/disk
DISK_BYTES=64k
e2e_cleanup() { mountpoint -q "$DISK" && umount "$DISK"; }
pane() { tm capture-pane -p -J -t t 2>/dev/null; }
fail() { echo "FAIL: $case_name: $*"; echo "--- pane:"; pane; exit 1; }

mkdir -p "$WORK/art" "$DISK"
printf '\033[1;33mhello\r\n' >"$WORK/art/HELLO.ANS"
OLD_CONFIG=$(printf '%s\r\n*.ANS\r\n0\r\n' "$WORK/art")
OLD_APP=$(printf 'AN OLDER APPLICATION\r\n')
ANSWERS=("Alice Smith" al 555-0100 "1 Road" Town 12345 "The Board" 555-0101 2 Soft 100 50 modem
  none one two three four)

# Runs `program` in directory $1 under tmux, with `ulimit -f $2` when $2 is set.
start() {
  local limit=
  [ -n "$3" ] && limit="ulimit -f $3;"
  start_program "$WORK" "cd '$1' && $limit exec '$2'"
}
# The end: exit status $1, the terminal put back.
check_end() { check_restored t "$WORK" "$1"; }
# File $1 still holds exactly $2 and no temporary of it is left in its directory.
check_old() {
  [ "$(cat "$1")" = "$2" ] || fail "$(basename "$1") changed: $(cat -v "$1")"
  ! ls -A "$(dirname "$1")" | grep -q "^\.$(basename "$1")\..*~$" || fail "a temporary was left behind"
}

# amview in $1: the editor with a new mask, Y; the write must fail.
viewer_case() {
  printf '%s' "$OLD_CONFIG" >"$1/CONFIG"
  [ -n "${fill:-}" ] && $fill
  start "$1" "$VIEWER" "$2"
  to_browser "HELLO.ANS"
  tm send-keys -t t c
  wait_for "Current Directory"
  tm send-keys -t t Enter
  tm send-keys -t t -l '*.NEW'
  tm send-keys -t t Enter Enter Y
  check_end 101
  pane | grep -qF 'Runtime error 101 at write file "CONFIG".' || fail "no Runtime error 101 in the terminal"
  check_old "$1/CONFIG" "$OLD_CONFIG"
  echo "ok: $case_name"
}

# am-proj in $1: the distro form for Alice; the write must fail and the form go on.
proj_case() {
  cp "$SRC"/am-proj/*.ans "$1/"
  printf '%s' "$OLD_APP" >"$1/Alice.app"
  [ -n "${fill:-}" ] && $fill
  start "$1" "$PROJ" "$2"
  wait_for "AZuRMoN:>"
  tm send-keys -t t -l distro
  tm send-keys -t t Enter
  wait_for "What is your real name?"
  for a in "${ANSWERS[@]}"; do tm send-keys -t t -l "$a"; tm send-keys -t t Enter; done
  wait_for "THANKS FOR APPLYING"
  pane | grep -qF "Error opening file." || fail "the failed write was not reported"
  tm send-keys -t t x
  wait_for "AZuRMoN:>"
  tm send-keys -t t -l quit
  tm send-keys -t t Enter
  wait_for "SlaP a KeY"
  tm send-keys -t t x
  check_end 1
  check_old "$1/Alice.app" "$OLD_APP"
  echo "ok: $case_name"
}

# Fills the mounted disk to its last byte.
fill_disk() {
  dd if=/dev/zero of="$DISK/fill" bs=4096 2>/dev/null
  [ "$(df --output=avail -B1 "$DISK" | tail -1 | tr -d ' ')" = 0 ] || fail "the disk is not full"
}

mkdir -p "$WORK/limit-viewer" "$WORK/limit-proj"
case_name="CONFIG under a file-size limit"
viewer_case "$WORK/limit-viewer" 0
case_name="application file under a file-size limit"
proj_case "$WORK/limit-proj" 0

if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=$DISK_BYTES tmpfs "$DISK" 2>/dev/null; then
  fill=fill_disk
  mkdir -p "$DISK/viewer" "$DISK/proj"
  case_name="CONFIG on a full disk"
  rm -f "$DISK/fill"
  viewer_case "$DISK/viewer" ""
  case_name="application file on a full disk"
  rm -f "$DISK/fill"
  proj_case "$DISK/proj" ""
else
  echo "skipped: full disk (a tmpfs cannot be mounted here)"
fi
echo "PASS"
