#!/usr/bin/env bash
# CPU time of keyprobe waiting idle in an 80x25 tmux pane, as a percentage of one core,
# with the wake-ups per second and the bytes written meanwhile: once with its blinking
# sample (redrawn at the blink rate), once with AM_BLINK=off (nothing to send at all).
# Usage: bench/idle_cpu.sh [build-dir] [seconds]   (defaults: build, 30)
set -eu
BUILD=${1:-build}
SECONDS_IDLE=${2:-30}
PROBE=$BUILD/tools/keyprobe
[ -x "$PROBE" ] || { echo "no $PROBE: build first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
SOCK=am-idle-$$
WORK=$(mktemp -d)
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
HZ=$(getconf CLK_TCK)

# utime+stime in clock ticks, voluntary context switches, bytes written.
sample() {
  local pid=$1
  local times switches wchar
  times=$(sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}')
  switches=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
  wchar=$(awk '/^wchar/ {print $2}' "/proc/$pid/io")
  echo "$times $switches $wchar"
}

measure() {
  local label=$1 env=$2
  rm -f "$WORK/pid"
  tm new-session -d -s "idle$RANDOM" -x 80 -y 25 "env TERM=xterm-256color COLORTERM=truecolor $env $PROBE --pidfile $WORK/pid; sleep 600"
  for _ in $(seq 100); do [ -s "$WORK/pid" ] && break; sleep 0.1; done
  local pid
  pid=$(cat "$WORK/pid")
  sleep 1  # past the first paint
  read -r t0 s0 w0 <<<"$(sample "$pid")"
  sleep "$SECONDS_IDLE"
  read -r t1 s1 w1 <<<"$(sample "$pid")"
  kill -TERM "$pid"
  awk -v l="$label" -v t=$((t1 - t0)) -v hz="$HZ" -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v d="$SECONDS_IDLE" \
    'BEGIN { printf "%-28s CPU %.3f%% of a core (%.2f s in %d s), %.1f wake-ups/s, %d bytes written\n",
             l, 100 * t / hz / d, t / hz, d, s / d, w }'
}

measure "idle, blinking sample:" ""
measure "idle, AM_BLINK=off:" "AM_BLINK=off"
