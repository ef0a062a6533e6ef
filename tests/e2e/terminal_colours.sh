#!/usr/bin/env bash
# The colour depth keyprobe picks from TERM and COLORTERM, as a terminal emulator (tmux)
# receives it, and blinking cells drawn by the program itself (steady with AM_BLINK=off).
set -u
E2E_NAME=terminal-colours
source "$(dirname "$0")/../support/tmux.sh"
fail() { echo "FAIL: $*"; echo "--- pane:"; tm capture-pane -e -p -t t 2>/dev/null | cat -v; exit 1; }
PROBE=${AM_BIN:?AM_BIN not set}/tools/keyprobe
[ -x "$PROBE" ] || { echo "FAIL: $PROBE not built"; exit 1; }
# Starts keyprobe in a fresh 80x25 session with the given environment.
start() { E2E_ENV=$1 start_program "$WORK" "exec '$PROBE'"; }

# environment | depth shown in the title | brown block | light grey background | bright yellow
cases=(
  "TERM=xterm-256color COLORTERM=truecolor|truecolor|38;2;170;85;0m█|48;2;170;170;170m |38;2;255;255;85m"
  "TERM=xterm-kitty|truecolor|38;2;170;85;0m█|48;2;170;170;170m |38;2;255;255;85m"
  "TERM=xterm-256color|256|38;5;130m█|48;5;248m |38;5;227m"
  "TERM=screen-256color|256|38;5;130m█|48;5;248m |38;5;227m"
  "TERM=xterm|16|[33m█|[47m |[93m"
  "TERM=linux COLORTERM=truecolor|16|[33m█|[47m |[93m"
)
for c in "${cases[@]}"; do
  IFS='|' read -r env depth brown grey yellow <<<"$c"
  start "$env"
  wait_for "keyprobe  $depth  q quits"
  pane=$(tm capture-pane -e -p -t t)
  for want in "$brown" "$grey" "$yellow"; do
    grep -qF -- "$want" <<<"$pane" || fail "$env: no $want"
  done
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
