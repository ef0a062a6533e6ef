#!/usr/bin/env bash
# The viewer in xterm as a VT340 on a virtual X server: the presents screen, a piece and
# the help screen are drawn as sixel images, as am-render draws them within 3 a colour
# channel (sixel colours are whole percents), at scale 1 in an 80x25 window and at scale
# 2 in a window of 160x50 cells; after the end no image is left. Inside tmux in the same
# xterm, and with AM_GRAPHICS=text, the screens are text: the help screen's words are in
# the pane (or among the bytes the viewer sent) and its picture is nowhere in the window.
set -u
E2E_NAME=images-xterm
source "$(dirname "$0")/../support/tmux.sh"
source "$(dirname "$0")/../support/x_terminal.sh"
source "$(dirname "$0")/../support/viewer_pictures.sh"
x_need xterm python3
viewer_pictures_prepare
x_server_start
viewer_pictures_check xterm 80 25 1 3
viewer_pictures_check xterm 160 50 2 3

# Fails when the help screen's picture stands anywhere in the window, once it stands still
# and the command given succeeds; $1 names the case.
pane_shows() { pane | grep -qF -- "$1"; }
help_shown_as_text() {
  local name=$1
  shift
  x_wait_still "$@"
  if "$X_SHOT" find "$WORK/shot.xwd" "$WORK/want/help-1.png" --tolerance 3 >/dev/null; then
    x_keep_shot "$WORK/shot.xwd" "xterm-$name"
    fail "$name: the help screen was drawn as an image"
  fi
}

# tmux inside xterm: the viewer sees a multiplexer and draws text.
fresh_server
program_script "$WORK/run" "exec '$VIEWER'"
cp "$WORK/start/CONFIG" "$WORK/run/start/CONFIG"
mkdir -p "$WORK/mux"
echo "exec tmux -L '$SOCK' -f /dev/null new-session -s t 'sh $WORK/run/run.sh'" >"$WORK/mux/run.sh"
x_terminal_start xterm 80 25 "$WORK/mux"
to_browser "PIECE.ANS"
tm send-keys -t t F1
wait_for "Move Selection Bar"
help_shown_as_text "inside tmux" pane_shows "Move Selection Bar"
tm send-keys -t t Space Escape
wait_file "$WORK/run/rc"
[ "$(cat "$WORK/run/rc")" = 0 ] || fail "inside tmux: exit status $(cat "$WORK/run/rc"), want 0"
x_terminal_end
tm kill-server 2>/dev/null

# AM_GRAPHICS=text in xterm itself: no image is sent at all.
log_shows() { grep -aqF -- "$1" "$WORK/sent.log"; }
wait_log() {
  for _ in $(seq 200); do log_shows "$1" && return 0; sleep 0.05; done
  fail "AM_GRAPHICS=text: the viewer never sent: $1"
}
program_script "$WORK/run" "AM_GRAPHICS=text exec '$VIEWER'"
cp "$WORK/start/CONFIG" "$WORK/run/start/CONFIG"
X_XTERM_LOG=$WORK/sent.log x_terminal_start xterm 80 25 "$WORK/run"
wait_log "presents....."
x_keys space space
wait_log "PIECE.ANS"
x_keys F1
wait_log "Selection Bar"
help_shown_as_text "AM_GRAPHICS=text" true
images=$(python3 -c '
import re, sys
sent = open(sys.argv[1], "rb").read()
sixel = re.findall(rb"\x1bP[0-9;]*q", sent)
kitty = [c for c in re.findall(rb"\x1b_G([^;\x1b]*)", sent) if b"a=q" not in c.split(b",")]
print(len(sixel) + len(kitty))' "$WORK/sent.log")
[ "$images" = 0 ] || fail "AM_GRAPHICS=text: $images image sequences were sent"
x_keys space Escape
wait_file "$WORK/run/rc"
[ "$(cat "$WORK/run/rc")" = 0 ] || fail "AM_GRAPHICS=text: exit status $(cat "$WORK/run/rc"), want 0"
echo "PASS"
