#!/usr/bin/env bash
# keyprobe in a real terminal emulator (tmux): the glyphs and 24-bit colours it shows,
# the keys it decodes, and the terminal modes put back after q, SIGTERM and SIGHUP.
set -u
E2E_NAME=terminal-keys
source "$(dirname "$0")/../support/tmux.sh"
PROBE=${AM_BIN:?AM_BIN not set}/tools/keyprobe
[ -x "$PROBE" ] || { echo "FAIL: $PROBE not built"; exit 1; }
# Starts keyprobe in a fresh 80x25 session through the shared wrapper, which records the
# terminal's modes before and after it and its exit status.
# With $1, under that TERM, whose depth keyprobe shows as $2.
start() {
  rm -f "$WORK/probe.pid"
  E2E_ENV=${1:+TERM=$1} start_program "$WORK" "exec '$PROBE' --pidfile '$WORK/probe.pid'"
  wait_for "keyprobe  ${2:-truecolor}"
  wait_file "$WORK/probe.pid"
}

start
# All 256 glyphs, 32 a row (0x00 and 0xFF are blanks).
expected=$(cat <<'GLYPHS'
 ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼
 !"#$%&'()*+,-./0123456789:;<=>?
@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_
`abcdefghijklmnopqrstuvwxyz{|}~⌂
ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ
áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■
GLYPHS
)
got=$(tm capture-pane -p -t t | sed -n 3,10p)
[ "$got" = "$expected" ] || fail "glyph rows differ:$(diff <(echo "$expected") <(echo "$got"))"

# The VGA palette in 24-bit colour: brown and dark grey blocks, a brown background, the
# shades on red. The bottom-right cell is drawn and nothing scrolled.
colours=$(tm capture-pane -e -p -t t)
for want in $'\e[38;2;170;85;0m█' $'\e[38;2;85;85;85m█' $'\e[38;2;255;255;255m█' \
            $'\e[48;2;170;85;0m ' $'\e[48;2;170;0;0m░▒▓█'; do
  grep -qF -- "$want" <<<"$colours" || fail "no $(printf %q "$want") in the colours"
done
[ "$(tm capture-pane -p -t t | sed -n 1p)" = " keyprobe  truecolor  q quits" ] || fail "title row moved"
tm capture-pane -p -t t | sed -n 25p | grep -q '^mode 3 80x25 *#$' || fail "bottom row"

# The entry's keypad mode is on (xterm-256color's smkx), so tmux sends the cursor keys in
# their application form.
[ "$(tm display -p -t t '#{keypad_cursor_flag} #{keypad_flag}')" = "1 1" ] || fail "keypad mode not on"
# Keys as tmux sends them for a VT/xterm terminal, and the PC codes they must give.
# Escape needs a pause after it, or it would be the Alt prefix of the next key.
send_keys() {
  for k in "$@"; do tm send-keys -t t "$k"; sleep 0.15; done
}
check_log() {
  wait_for "${*: -1}"
  got=$(tm capture-pane -p -t t | sed -n 16,24p | sed 's/ *$//' | sed '/^$/d')
  want=$(printf '%s\n' "$@")
  [ "$got" = "$want" ] || fail "keys:$(diff <(echo "$want") <(echo "$got"))"
}
send_keys F1 PgDn M-x Escape C-F6 Up Home End 'M-\'
check_log "key [0,59]" "key [0,81]" "key [0,45]" "key [27]" "key [0,99]" "key [0,72]" \
          "key [0,71]" "key [0,79]" "key [0,43]"
send_keys F9 PgUp Left Right Down Enter BSpace Tab
tm send-keys -t t -l 'é'
check_log "key [0,67]" "key [0,73]" "key [0,75]" "key [0,77]" "key [0,80]" "key [13]" \
          "key [8]" "key [9]" "key [130] é"
# Ctrl+C is a break, not a key.
tm send-keys -t t C-c
wait_for "break"
tm send-keys -t t q
check_restored t "$WORK" 0

# Keys only the terminfo entry of TERM knows (cons25's function keys, where ESC [ P is F4
# and not F1; ansi's Insert; sun's function and editing keys), typed as those terminals
# send them.
key_rows=(
  "cons25|8|1b5b4d 1b5b50 1b5b49|key [0,59]|key [0,62]|key [0,73]"
  "ansi|8|1b5b4c 1b5b48|key [0,82]|key [0,71]"
  "sun|mono|1b5b3232347a 1b5b3232327a 1b5b3234377a|key [0,59]|key [0,81]|key [0,82]"
)
for row in "${key_rows[@]}"; do
  IFS='|' read -r term depth typed want <<<"$row"
  start "$term" "$depth"
  for k in $typed; do
    tm send-keys -t t -H $(sed 's/../& /g' <<<"$k"); sleep 0.1
  done
  IFS='|' read -r -a lines <<<"$want"
  check_log "${lines[@]}"
  tm send-keys -t t q
  check_restored t "$WORK" 0
done

# SIGTERM and SIGHUP end it through its normal way out; SIGSEGV through the restore that
# is safe inside a signal handler, before the signal kills it.
for sig in TERM HUP SEGV; do
  start
  kill -"$sig" "$(cat "$WORK/probe.pid")"
  check_restored t "$WORK" $((128 + $(kill -l "$sig")))
done
echo "PASS"
