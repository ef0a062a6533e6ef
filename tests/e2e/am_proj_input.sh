#!/usr/bin/env bash
# am-proj's input as a user meets it. The same redirected input (lines in UTF-8, lines in
# code page 437, characters the code page lacks or gives a control code, CR LF) once with
# a terminal (tmux, the keys from standard input) and once without one: the application
# files written must be the same, names and bytes, and hold what the lines said. Then,
# typed at the terminal, an arrow key at the credits' key wait leaves nothing behind for
# the command line, and a name typed with ♪ ← ◘ in it (code page 437's 13, 27 and 8)
# keeps every later answer of the form in its place.
set -u
E2E_NAME=am-proj-input
source "$(dirname "$0")/../support/tmux.sh"
BIN=${AM_BIN:?AM_BIN not set}/am-proj/am-proj
SRC=${AM_SRC:?AM_SRC not set}
[ -x "$BIN" ] || { echo "FAIL: $BIN not built"; exit 1; }

# One distro form: the name, the handle, sixteen more answers, then the key at its banner.
form() {
  local eol=${3:-$'\n'}
  printf 'distro%s%s%s%s%s' "$eol" "$1" "$eol" "$2" "$eol"
  for i in $(seq 16); do printf 'a%s%s' "$i" "$eol"; done
  printf 'x'
}
{
  form 'Josée' 'handle ░▒▓'                      # UTF-8
  form $'Zo\xc3\xab\x82x' $'\xb0\xb1\xb2'        # code page 437 (not UTF-8 as a whole)
  form '[╔═╗] box' 'José'                        # UTF-8 box characters
  form $'{\xc9\xcd\xbb} cp' 'plain'              # the same box in code page 437
  form 'Euro€' 'café €' $'\r\n'                  # no code page glyph: '?'; CR LF lines
  form 'Tunes♪←◘' 'h'                            # glyphs of control codes: '?'
} > "$WORK/input"

for d in tty notty; do mkdir "$WORK/$d" && cp "$SRC"/am-proj/*.ans "$WORK/$d/"; done

# With a terminal: the terminal backend reads the keys from redirected standard input.
E2E_ENV=TERM=xterm-256color start_program "$WORK/tty-run" "cd '$WORK/tty' && exec '$BIN' < '$WORK/input'"
check_restored t "$WORK/tty-run" 1

# Without one: no controlling terminal at all.
(cd "$WORK/notty" && timeout 20 setsid -w "$BIN" < "$WORK/input" > "$WORK/notty.out"; echo $? > "$WORK/notty.rc")
[ "$(cat "$WORK/notty.rc")" = "1" ] || fail "without a terminal: exit status $(cat "$WORK/notty.rc"), expected 1"

apps() { (cd "$1" && LC_ALL=C ls -- *.app); }
expected_names=$(printf '%s\n' 'Josée.app' 'Zo├½é.app' '[╔═╗].app' 'azurmon.app' '{╔═╗}.app' 'Tunes.app' | LC_ALL=C sort)
[ "$(apps "$WORK/notty")" = "$expected_names" ] || fail "without a terminal the files are: $(apps "$WORK/notty")"
[ "$(apps "$WORK/tty")" = "$expected_names" ] || fail "with a terminal the files are: $(apps "$WORK/tty")"
while IFS= read -r f; do
  cmp -s "$WORK/tty/$f" "$WORK/notty/$f" || fail "$f differs with a terminal and without one"
done <<< "$expected_names"

# What the files hold: each line as code page 437 bytes.
holds() { LC_ALL=C grep -qaF -- "$(printf "$2")" "$WORK/notty/$1" || fail "$1 lacks $(printf "$2" | od -c | head -2)"; }
holds 'Josée.app' 'Real Name: Jos\202e\r\nHandle: handle \260\261\262\r\n'
holds 'Zo├½é.app' 'Real Name: Zo\303\253\202x\r\nHandle: \260\261\262\r\n'
holds '[╔═╗].app' 'Real Name: [\311\315\273] box\r\nHandle: Jos\202\r\n'
holds '{╔═╗}.app' 'Real Name: {\311\315\273} cp\r\nHandle: plain\r\n'
holds 'azurmon.app' 'Real Name: Euro?\r\nHandle: caf\202 ?\r\n'
holds 'Tunes.app' 'Real Name: Tunes???\r\nHandle: h\r\nVoice Number: a1\r\n'
LC_ALL=C grep -qa "Real Name: Euro?" "$WORK/notty/azurmon.app" || fail "the euro sign was dropped"

# Typed at the terminal: Up at the credits' key wait, then "quit".
mkdir "$WORK/keys" && cp "$SRC"/am-proj/*.ans "$WORK/keys/"
E2E_ENV=TERM=xterm-256color start_program "$WORK/keys-run" "cd '$WORK/keys' && exec '$BIN'"
wait_for "AZuRMoN:>"
tm send-keys -t t -l credits; tm send-keys -t t Enter
wait_for "ZyrE"
tm send-keys -t t Up
wait_for "AZuRMoN:>"
tm send-keys -t t -l quit; tm send-keys -t t Enter
wait_for "SlaP a KeY"
tm send-keys -t t x
check_restored t "$WORK/keys-run" 1

# Typed at the terminal: a distro form whose name holds ♪ ← ◘. Each answer is sent once
# the one before it is echoed, then Enter.
answer() { tm send-keys -t t -l -- "$1"; wait_for "$2"; tm send-keys -t t Enter; }
mkdir "$WORK/glyphs" && cp "$SRC"/am-proj/*.ans "$WORK/glyphs/"
E2E_ENV=TERM=xterm-256color start_program "$WORK/glyphs-run" "cd '$WORK/glyphs' && exec '$BIN'"
wait_for "AZuRMoN:>"
answer distro distro
wait_for "What is your real name?"
answer 'Robin♪←◘x' 'Robin???x'
wait_for "What is your handle?"
answer RH RH
for i in $(seq -w 16); do answer "ans-$i" "ans-$i"; done
wait_for "THANKS FOR APPLYING"
expected=$'\r\n \t\tDISTRO APPLICATION\r\n\r\nReal Name: Robin???x\r\nHandle: RH\r\n'
expected+=$'Voice Number: ans-01\r\nAddress: ans-02\r\nCity/State: ans-03\r\nZip code: ans-04\r\n\r\n'
expected+=$'BBS Name: ans-05\r\nBBS Number: ans-06\r\nNumber of nodes: ans-07\r\nBBS software: ans-08\r\n'
expected+=$'BBS Meggage Online: ans-09\r\nApprox. number of users: ans-10\r\nModem Type: ans-11\r\n'
expected+=$'Affils: ans-12\r\n\r\nWhy do you want to be in AZURE MONOLiTH? \r\n'
expected+=$' ans-13\r\n ans-14\r\n ans-15\r\n ans-16'
printf '%s' "$expected" > "$WORK/glyphs.expected"
cmp -s "$WORK/glyphs/Robin.app" "$WORK/glyphs.expected" ||
  fail "Robin.app: $(od -c "$WORK/glyphs/Robin.app" 2>&1 | head -20)"
tm send-keys -t t x
wait_for "AZuRMoN:>"
answer quit quit
wait_for "SlaP a KeY"
tm send-keys -t t x
check_restored t "$WORK/glyphs-run" 1
echo "PASS"
