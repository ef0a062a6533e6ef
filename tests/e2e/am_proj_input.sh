#!/usr/bin/env bash
# am-proj's input as a user meets it. The same redirected input (lines in UTF-8, lines in
# code page 437, characters the code page lacks, CR LF) once with a terminal (tmux, the
# keys from standard input) and once without one: the application files written must be
# the same, names and bytes, and hold what the lines said. Then, typed at the terminal, an
# arrow key at the credits' key wait leaves nothing behind for the command line.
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
} > "$WORK/input"

for d in tty notty; do mkdir "$WORK/$d" && cp "$SRC"/am-proj/*.ans "$WORK/$d/"; done

# With a terminal: the terminal backend reads the keys from redirected standard input.
E2E_ENV=TERM=xterm-256color start_program "$WORK/tty-run" "cd '$WORK/tty' && exec '$BIN' < '$WORK/input'"
check_restored t "$WORK/tty-run" 1

# Without one: no controlling terminal at all.
(cd "$WORK/notty" && timeout 20 setsid -w "$BIN" < "$WORK/input" > "$WORK/notty.out"; echo $? > "$WORK/notty.rc")
[ "$(cat "$WORK/notty.rc")" = "1" ] || fail "without a terminal: exit status $(cat "$WORK/notty.rc"), expected 1"

apps() { (cd "$1" && LC_ALL=C ls -- *.app); }
expected_names=$(printf '%s\n' 'Josée.app' 'Zo├½é.app' '[╔═╗].app' 'azurmon.app' '{╔═╗}.app' | LC_ALL=C sort)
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
echo "PASS"
