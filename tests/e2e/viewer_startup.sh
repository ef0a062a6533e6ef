#!/usr/bin/env bash
# amview's start-up in a real terminal emulator (tmux): the presents screen, a key, the
# title with the key-wait marquee, a key, the wipe from the centre, the browser; then
# Escape out: the banner stays in the terminal, exit status 0, the terminal put back.
# Then Ctrl+C at the presents screen: exit status 255, the terminal put back. Then a mask
# with a control byte, shown by the editor without acting.
set -u
E2E_NAME=viewer-startup
source "$(dirname "$0")/../support/tmux.sh"
SRC=${AM_SRC:?AM_SRC not set}
VIEWER=${AM_BIN:?AM_BIN not set}/amview/amview
[ -x "$VIEWER" ] || { echo "FAIL: $VIEWER not built"; exit 1; }

mkdir -p "$WORK/start/art"
printf '\033[1;33mhello\r\n' > "$WORK/start/art/HELLO.ANS"
printf '%s\r\n*.ANS\r\n0\r\n' "$WORK/start/art" > "$WORK/start/CONFIG"
# Starts the viewer in a fresh 80x25 session.
start() { start_program "$WORK" "exec '$VIEWER'"; }
# Waits for the viewer's end; checks its exit status and that the terminal is as it was.
check_end() { check_restored t "$WORK" "$1"; }

start
wait_for "presents....."
[ "$(tm display -p -t t '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
tm send-keys -t t Space
wait_for "Version 1.0"
wait_for "Press any Key !!!!"
[ "$(pane | sed -n 25p | cut -c26-27)" = "-=" ] || fail "no frame piece at column 26 of row 25"
tm send-keys -t t Space
# The wipe: the middle of the title goes first while its left edge still shows.
for _ in $(seq 100); do
  p=$(pane)
  if ! grep -q "Version 1.0" <<<"$p"; then
    sed -n 13,17p <<<"$p" | cut -c1-12 | grep -q '[^ ]' || fail "the wipe did not start from the centre"
    break
  fi
  sleep 0.02
done
wait_for "ANSi Viewer Coded by:"
wait_for "HELLO.ANS"
tm send-keys -t t Escape
check_end 0
pane | grep -qx "Thanks for using an AM program by ZUK!" || fail "the banner is not in the terminal"

start
wait_for "presents....."
tm send-keys -t t C-c
check_end 255
pane | grep -qxF '^C' || fail "no ^C in the terminal"

# A mask in CONFIG with a BEL in it: the editor shows it as text, and no BEL byte reaches
# the terminal (every byte the viewer sends is caught by pipe-pane).
printf '%s\r\n*.\aNS\r\n0\r\n' "$WORK/start/art" > "$WORK/start/CONFIG"
PROGRAM_GATE=1 start
tm pipe-pane -t t -o "cat > '$WORK/sent'"
touch "$WORK/go"
to_browser "ANSi Viewer Coded by:"
tm send-keys -t t c Enter Enter Enter
wait_for "Save Changes To File?"
[ -s "$WORK/sent" ] || fail "pipe-pane caught nothing"
if grep -q "$(printf '\a')" "$WORK/sent"; then fail "a raw BEL reached the terminal"; fi
pane | grep -qF '*.\x07NS' || fail "the mask is not shown as text"
tm send-keys -t t n
wait_for "ANSi Viewer Coded by:"
tm send-keys -t t Escape
check_end 0
rm -f "$WORK/go"
echo "PASS"
