#!/usr/bin/env bash
# The colour depth keyprobe picks from TERM's terminfo entry and COLORTERM, and whether it
# takes the alternate screen, as a terminal emulator (tmux) receives it, and blinking cells drawn by the program itself (steady with AM_BLINK=off).
set -u
E2E_NAME=terminal-colours
source "$(dirname "$0")/../support/tmux.sh"
fail() { echo "FAIL: $*"; echo "--- pane:"; tm capture-pane -e -p -t t 2>/dev/null | cat -v; exit 1; }
PROBE=${AM_BIN:?AM_BIN not set}/tools/keyprobe
[ -x "$PROBE" ] || { echo "FAIL: $PROBE not built"; exit 1; }
# Starts keyprobe in a fresh 80x25 session with the given environment.
start() { E2E_ENV=$1 start_program "$WORK" "exec '$PROBE'"; }

# environment | depth shown in the title | alternate screen on | three things the pane
# shows: at 24 bits and 256 a brown block, a light grey background, bright yellow; at 8
# colours a brown block, a light grey background and the bold that makes dark grey; without
# colours the reverse video of a light grey background and bold from light blue on. The
# depth and the sequences are the terminfo entry's (xterm-kitty: 24 bits by its entry's Tc
# flag where kitty's terminfo is installed, else by the built-in guess by name).
E=$'\e'
cases=(
  "TERM=xterm-256color COLORTERM=truecolor|truecolor|1|38;2;170;85;0m█|48;2;170;170;170m |38;2;255;255;85m"
  "TERM=xterm-kitty|truecolor|1|38;2;170;85;0m█|48;2;170;170;170m |38;2;255;255;85m"
  "TERM=xterm-direct|truecolor|1|38;2;170;85;0m█|48;2;170;170;170m |38;2;255;255;85m"
  "TERM=tmux-256color COLORTERM=truecolor|truecolor|1|38;2;170;85;0m█|48;2;170;170;170m |38;2;255;255;85m"
  "TERM=xterm-256color|256|1|38;5;130m█|48;5;248m |38;5;227m"
  "TERM=screen-256color|256|1|38;5;130m█|48;5;248m |38;5;227m"
  "TERM=xterm COLORTERM=truecolor|8|1|[33m█|[47m |[1m$E[30m█"
  "TERM=screen COLORTERM=truecolor|8|1|[33m█|[47m |[1m$E[30m█"
  "TERM=linux COLORTERM=truecolor|8|0|[33m█|[47m |[1m$E[30m█"
  "TERM=vt100 COLORTERM=truecolor|mono|0|[7m |█$E[1m█|[7mmode 3"
)
for c in "${cases[@]}"; do
  IFS='|' read -r env depth alt want1 want2 want3 <<<"$c"
  start "$env"
  wait_for "keyprobe  $depth  q quits"
  pane=$(tm capture-pane -e -p -t t)
  for want in "$want1" "$want2" "$want3"; do
    grep -qF -- "$want" <<<"$pane" || fail "$env: no $(printf %q "$want")"
  done
  [ "$(tm display -p -t t '#{alternate_on}')" = "$alt" ] || fail "$env: alternate screen not $alt"
  tm capture-pane -p -t t | sed -n 10p | grep -qF 'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■' || fail "$env: glyphs"
done

# "Blink" blinks: over a second of captures it is seen both shown and hidden (the rate is
# about 0.23 s each); with AM_BLINK=off it is always shown.
count_blink() {
  local shown=0 hidden=0
  for _ in $(seq 20); do
    if tm capture-pane -p -t t | sed -n 13p | grep -q '^Blink'; then shown=$((shown + 1)); else hidden=$((hidden + 1)); fi
    sleep 0.05
  done
  echo "$shown $hidden"
}
start "TERM=xterm-256color COLORTERM=truecolor"
wait_for "keyprobe  truecolor"
read -r shown hidden <<<"$(count_blink)"
[ "$shown" -gt 0 ] && [ "$hidden" -gt 0 ] || fail "blink: shown $shown, hidden $hidden of 20"
start "TERM=xterm-256color COLORTERM=truecolor AM_BLINK=off"
wait_for "keyprobe  truecolor"
read -r shown hidden <<<"$(count_blink)"
[ "$hidden" -eq 0 ] || fail "AM_BLINK=off: hidden $hidden of 20"
# On the VGA the blink bit is not a bright background: yellow on black, blinking or not.
tm capture-pane -e -p -t t | sed -n 13p | grep -qF $'\e[38;2;255;255;85mBlink' || fail "blinking colours"
echo "PASS"
