#!/usr/bin/env bash
# The viewer on a .zip pack in a real terminal (tmux), the packs made here with python's
# zipfile:
#   CONFIG names art.zip (relative): the browser lists its members by base name (a long
#   name under its alias, one in a subfolder); Enter draws one straight from the pack; a
#   member that expands to 64 MiB is stopped by Escape; the configuration key switches to
#   a folder and back to the pack; Escape ends with exit code 0.
#   A missing pack ends with 3 at start, as a missing folder does.
#   A pack cut inside a member, and a member whose checksum fails: Enter draws what came
#   before the fault (browser_pack_test looks at those rows), then "Runtime error 100",
#   the terminal put back, and the reason on the line after; the cut pack is named on
#   standard error after that as cut short. An encrypted member ends with 100 and says so.
#   CONFIG names a .tar.gz: its members are listed and one is drawn. An ARJ pack ends
#   with 100 and the line that says ARJ packs cannot be read.
set -u
E2E_NAME=viewer-pack
source "$(dirname "$0")/../support/tmux.sh"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
VIEWER=${AM_BIN:?AM_BIN not set}/amview/amview
[ -x "$VIEWER" ] || { echo "FAIL: $VIEWER not built"; exit 1; }
pane() { tm capture-pane -p -J -t t 2>/dev/null; }
fail() { echo "FAIL: $case_name: $*"; echo "--- pane:"; pane; exit 1; }

python3 - "$WORK" <<'PY'
import sys, zipfile
work = sys.argv[1]
lines = b"".join(b"\x1b[1;33mPACK LINE %d\r\n" % i for i in range(1, 301))
with zipfile.ZipFile(work + "/art.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("PIECE.ANS", b"\x1b[1;32mPACK PIECE ONE\r\n")
    z.writestr("group/sub/a long name.ans", b"\x1b[1;36mFROM THE SUBFOLDER\r\n")
    z.writestr("BIG.ANS", b"\x1b[1;31mENDLESS " * (8 << 20))  # 64 MiB when drawn
with zipfile.ZipFile(work + "/whole.zip", "w", zipfile.ZIP_STORED) as z:
    z.writestr("LINES.ANS", lines)
data = open(work + "/whole.zip", "rb").read()
cut = data.find(b"PACK LINE 201\r\n")
open(work + "/cut.zip", "wb").write(data[:cut])
at = data.find(b"PACK LINE 300")
open(work + "/bad.zip", "wb").write(data[:at] + b"X" + data[at + 1:])
with zipfile.ZipFile(work + "/secret.zip", "w", zipfile.ZIP_STORED) as z:
    z.writestr("SECRET.ANS", b"not really encrypted")
data = bytearray(open(work + "/secret.zip", "rb").read())
data[data.find(b"PK\x03\x04") + 6] |= 1  # flagged encrypted in both headers
data[data.find(b"PK\x01\x02") + 8] |= 1
open(work + "/secret.zip", "wb").write(data)
import io, tarfile
with tarfile.open(work + "/old.tar.gz", "w:gz") as t:
    for name, data in [("AM-96/TAR.ANS", b"\x1b[1;34mFROM THE TARBALL\r\n"),
                       ("AM-96/NOTES.ANS", b"notes\r\n")]:
        info = tarfile.TarInfo(name)
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
open(work + "/old.arj", "wb").write(b"\x60\xea\x22\x00\x0b\x01\x02\x00")
PY
mkdir "$WORK/folder"
printf '\033[1;35mFOLDER PIECE\r\n' >"$WORK/folder/F.ANS"

# Starts the viewer in $WORK with CONFIG naming $1 and waits for the browser, or for the
# end when $2 is "ends".
start() {
  printf '%s\r\n*.ANS\r\n0\r\n' "$1" >"$WORK/CONFIG"
  start_program "$WORK/run" "cd '$WORK' && exec '$VIEWER'"
  [ "${2:-}" = ends ] && return
  to_browser "Page  1 of  1"
}
# Waits for the end: exit status $1, text $2 in the terminal, the terminal put back.
check_end() {
  check_restored t "$WORK/run" "$1"
  pane | grep -qF -- "$2" || fail "no '$2' in the terminal"
  echo "ok: $case_name"
}
# Switches through the configuration editor to directory $1, not saved.
configure() {
  tm send-keys -t t c
  wait_for "Current Directory"
  tm send-keys -t t "$1" Enter Enter Enter n
}

case_name="browse, draw, Escape, folder and back"
start art.zip
wait_for "PIECE.ANS"
wait_for "ALONGN~1.ANS"
wait_for "BIG.ANS"
tm send-keys -t t Enter
wait_for "PACK PIECE ONE"
wait_for "Press any Key"
tm send-keys -t t Space
wait_for "Page  1 of  1"
tm send-keys -t t Down
tm send-keys -t t Enter
wait_for "FROM THE SUBFOLDER"
tm send-keys -t t Space
wait_for "Page  1 of  1"
tm send-keys -t t End Enter
wait_for "ENDLESS ENDLESS"
tm send-keys -t t Escape
wait_for "Page  1 of  1"
pane | grep -qF "Press any Key" && fail "the endless member was not stopped"
configure folder
wait_for "F.ANS"
pane | grep -qF "BIG.ANS" && fail "the pack's list after switching to the folder"
tm send-keys -t t Enter
wait_for "FOLDER PIECE"
tm send-keys -t t Space
wait_for "Page  1 of  1"
configure "$WORK/art.zip"
wait_for "BIG.ANS"
tm send-keys -t t Escape
check_end 0 "Thanks for using an AM program by ZUK!"

case_name="missing pack"
start gone.zip ends
check_end 3 'Runtime error 003 at change directory "gone.zip".'

for pack in cut bad; do
  case_name="$pack pack"
  start "$pack.zip"
  wait_for "LINES.ANS"
  tm send-keys -t t Enter
  check_end 100 'Runtime error 100 at read file "LINES.ANS".'
  if [ $pack = cut ]; then
    pane | grep -qF 'amview: "cut.zip" is cut short (no central directory): 1 member listed.' ||
      fail "no notice of the cut pack"
  else
    pane | grep -qF 'Reason: its data fails its checksum.' || fail "no reason given"
    pane | grep -qF 'cut short' && fail "a whole pack called cut short"
  fi
done

case_name="encrypted member"
start secret.zip
wait_for "SECRET.ANS"
tm send-keys -t t Enter
check_end 100 'Runtime error 100 at open file "SECRET.ANS".'
pane | grep -qF 'Reason: encrypted.' || fail "no reason given"

case_name="tar.gz pack"
start old.tar.gz
wait_for "TAR.ANS"
wait_for "NOTES.ANS"
tm send-keys -t t Enter
wait_for "FROM THE TARBALL"
tm send-keys -t t Space
wait_for "Page  1 of  1"
tm send-keys -t t Escape
check_end 0 "Thanks for using an AM program by ZUK!"

case_name="ARJ pack"
start old.arj ends
to_browser "Runtime error 100"
check_end 100 'Runtime error 100 at read pack "old.arj".'
pane | grep -qxF 'ARJ packs cannot be read: unpack it first' || fail "no hint line for ARJ"
