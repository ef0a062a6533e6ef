#!/usr/bin/env bash
# The viewer in terminals smaller than its screen, which show the window of it that holds
# the cursor. make run's viewer at 80x24: the presents screen, the title with its marquee
# on row 25, the browser, a piece drawn with its marquee in sight, Escape out with the
# banner and the terminal as it was; the browser the same after a start at 80x25 and a
# resize to 80x24. A piece that selects the 40x50 mode, in 80x25: the
# rows around the cursor, two terminal columns a cell.
set -u
E2E_NAME=terminal-viewport
source "$(dirname "$0")/../support/tmux.sh"
SRC=${AM_SRC:?AM_SRC not set}
BIN=${AM_BIN:?AM_BIN not set}
[ -x "$BIN/amview/amview" ] || { echo "FAIL: $BIN/amview/amview not built"; exit 1; }
row() { pane | sed -n "$1p"; }
# Runs a command in a fresh session of the given size through the shared wrapper, which
# records the terminal's modes before and after it and its exit status.
start() {
  local w=$1 h=$2
  shift 2
  E2E_COLS=$w E2E_ROWS=$h start_program "$WORK" "$@"
}

# make run's viewer (what it starts once built) in the size most terminals open with.
start 80 24 "$SRC/scripts/run_viewer $BIN"
wait_for "presents....."
tm send-keys -t t Space
wait_for "Press any Key"
row 24 | grep -q -- "-=.*Press any Key" || fail "the title's marquee is not on the last row"
tm send-keys -t t Space
wait_for "Page  1 of  1"
# The browser keeps the window the marquee moved to: rows 2-25, its key legend in sight.
browser_at_start=$(pane)
row 24 | grep -q "F1.*HELP.*C.*Config" || fail "no key legend on the last row of the browser"
tm send-keys -t t Enter
# The marquee runs on row 25 after the piece: the window shows it, under the picture.
for _ in $(seq 100); do row 24 | grep -q -- "-=.*=-" && break; sleep 0.1; done
row 24 | grep -q -- "-=.*=-" || fail "no marquee on the last row after the piece"
[ -n "$(row 1 | tr -d ' ')" ] || fail "the picture is not shown above the marquee"
pane | grep -q "too small" && fail "a too-small message at 80x24"
tm send-keys -t t Space
wait_for "Page  1 of  1"
tm send-keys -t t Escape
check_restored t "$WORK" 0
pane | grep -qxF "Thanks for using an AM program by ZUK!" || fail "no banner"

# The same browser reached by a start at 80x25 and a resize to 80x24 looks the same: the
# window is placed as a start at that size would have placed it.
start 80 25 "$SRC/scripts/run_viewer $BIN"
to_browser "Page  1 of  1"
tm resize-window -t t -x 80 -y 24
for _ in $(seq 50); do [ "$(pane)" = "$browser_at_start" ] && break; sleep 0.1; done
[ "$(pane)" = "$browser_at_start" ] || { diff <(echo "$browser_at_start") <(pane); fail "the browser after a resize to 80x24 is not the one a start at 80x24 shows"; }
tm send-keys -t t Escape
check_restored t "$WORK" 0

# A piece that selects the 40x50 mode ("ESC[=4h") and numbers its 49 lines, drawn at
# speed 1 so that the terminal follows every line: the window moves down with the cursor
# to rows 25-49 (its last flush on row 49); the marquee's row 25 (where the 40-column mode
# wraps its message onto row 26) is then inside it, so it stays.
mkdir -p "$WORK/tall/art"
{
  printf '\033[=4h'
  for i in $(seq -w 1 49); do printf 'ROW %s\r\n' "$i"; done
} > "$WORK/tall/art/TALL.ANS"
printf '%s\r\n*.ANS\r\n1\r\n' "$WORK/tall/art" > "$WORK/tall/CONFIG"
start 80 25 "cd $WORK/tall && $BIN/amview/amview"
to_browser "TALL.ANS"
tm send-keys -t t Enter
for _ in $(seq 100); do row 1 | grep -q "^R O W   2 5 .*- =" && break; sleep 0.1; done
row 1 | grep -q "^R O W   2 5 .*- =" || fail "row 25 with the marquee not at the top: $(row 1)"
for r in 3 12 25; do
  want=$(printf 'R O W   %s' "$(printf '%02d' $((r + 24)) | sed 's/./& /; s/ $//')")
  [ "$(row "$r" | sed 's/ *$//')" = "$want" ] || fail "pane row $r: '$(row "$r")', want '$want'"
done
tm send-keys -t t Space
wait_for "TALL.ANS"
tm send-keys -t t Escape
check_restored t "$WORK" 0
echo "PASS"
