#!/usr/bin/env bash
# am-proj in a real terminal emulator (tmux): the distro form typed at the keyboard, its
# closing banner on row 23, the application file it writes, and the end through quit with
# exit code 1. Then the same answers piped into a run without a terminal.
set -u
E2E_NAME=am-proj-distro
source "$(dirname "$0")/../support/tmux.sh"
BIN=${AM_BIN:?AM_BIN not set}/am-proj/am-proj
SRC=${AM_SRC:?AM_SRC not set}
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }
type_line() { tm send-keys -t t -l -- "$1"; tm send-keys -t t Enter; }

mkdir "$WORK/keys" "$WORK/pipe"
cp "$SRC"/am-proj/*.ans "$WORK/keys/"
cp "$SRC"/am-proj/*.ans "$WORK/pipe/"
start_program "$WORK" "cd '$WORK/keys' && exec '$BIN'"

wait_for "AZuRMoN:>"
[ "$(pane | sed -n 24p)" = "  ░▒▓▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀■  AZuRMoN:>" ] || fail "the prompt is not at column 33 of row 24"

QUESTIONS=(
  "What is your real name?" "What is your handle?" "What is your voice number?"
  "What is your address?" "What is your city/state?" "What is your zipcode?"
  "What is your BBS name?" "What is your BBS number?" "How many nodes does your BBS have?"
  "What BBS software do you use?" "How many Megz does your board have online?"
  "Approx. how many users does your BBS have?" "What is the type and speed of your modem?"
  "Please list your affils (if any):" "Leave up to four lines" "" "" "")
ANSWERS=(
  "Johnny Smith" "JS" "555-0100" "12 Elm St." "Springfield" "12345" "The Board" "555-0199"
  "4" "PCBoard" "2000" "350" "28.8k" "none yet" "I draw" "and code" "" "all night")

type_line distro
for i in "${!ANSWERS[@]}"; do
  [ -n "${QUESTIONS[$i]}" ] && wait_for "${QUESTIONS[$i]}"
  type_line "${ANSWERS[$i]}"
  sleep 0.05
done
wait_for "THANKS FOR APPLYING"
banner="                           -=≡THANKS FOR APPLYING≡=-_"
[ "$(pane | sed -n 23p)" = "$banner" ] || fail "the banner is not on row 23 from column 28"
[ "$(tm display -p -t t '#{cursor_x},#{cursor_y}')" = "52,22" ] || fail "the cursor does not wait behind the banner"

expected=$'\r\n \t\tDISTRO APPLICATION\r\n\r\nReal Name: Johnny Smith\r\nHandle: JS\r\nVoice Number: 555-0100\r\nAddress: 12 Elm St.\r\nCity/State: Springfield\r\nZip code: 12345\r\n\r\nBBS Name: The Board\r\nBBS Number: 555-0199\r\nNumber of nodes: 4\r\nBBS software: PCBoard\r\nBBS Meggage Online: 2000\r\nApprox. number of users: 350\r\nModem Type: 28.8k\r\nAffils: none yet\r\n\r\nWhy do you want to be in AZURE MONOLiTH? \r\n I draw\r\n and code\r\n \r\n all night'
printf '%s' "$expected" > "$WORK/expected"
cmp -s "$WORK/keys/Johnn.app" "$WORK/expected" || fail "Johnn.app differs: $(od -c "$WORK/keys/Johnn.app" | head -20)"

tm send-keys -t t x
wait_for "AZuRMoN:>"
type_line QUIT
wait_for "SlaP a KeY"
tm send-keys -t t x
check_restored t "$WORK" 1

# A scripted run: the answers piped in, no terminal. Input ends at the prompt after the
# form, which ends the program through the quit screen with exit code 1, without a wait.
(
  cd "$WORK/pipe" &&
    { printf 'distro\n'; printf '%s\n' "${ANSWERS[@]}"; printf 'x'; } |
    timeout 20 setsid -w "$BIN" > "$WORK/pipe.out"
  echo $? > "$WORK/pipe.rc"
)
[ "$(cat "$WORK/pipe.rc")" = "1" ] || fail "piped run: exit status $(cat "$WORK/pipe.rc"), expected 1"
cmp -s "$WORK/pipe/Johnn.app" "$WORK/expected" || fail "piped run: Johnn.app differs"
echo "PASS"
