# What the scale scripts share (sourced, not run): the viewer in a tmux pane of its own, its
# pid, its memory, the pane and timed waits. Sourced after `set -u` with BUILD set.
VIEWER=$BUILD/amview/amview
[ -x "$VIEWER" ] || { echo "no $VIEWER: build first (make build)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
WORK=$(mktemp -d /tmp/am-scale-XXXXXX)
RUN=0
SOCK=am-scale-$$-0
tm() { tmux -L "$SOCK" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
pane() { tm capture-pane -p -t t 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts amview in an 80x25 pane, in $WORK/start with a CONFIG naming directory $1 at speed
# $2 (default 0), on a fresh tmux server.
start_viewer() {
  mkdir -p "$WORK/start"
  printf '%s\r\n*.ANS\r\n%s\r\n' "$1" "${2:-0}" >"$WORK/start/CONFIG"
  rm -f "$WORK/pid"
  tm kill-server 2>/dev/null
  SOCK=am-scale-$$-$((++RUN))
  tm new-session -d -s t -x 80 -y 25 \
    "cd '$WORK/start' && env TERM=xterm-256color COLORTERM=truecolor sh -c 'echo \$\$ > $WORK/pid; exec $VIEWER'; sleep 600"
  for _ in $(seq 100); do [ -s "$WORK/pid" ] && break; sleep 0.05; done
  PID=$(cat "$WORK/pid")
}
# True when the renderer's key-wait marquee has begun: its frame pieces "-=" and "=-" at
# columns 26 and 48 of the bottom row.
marquee_shown() { pane | sed -n 25p | grep -qE '^.{25}-=.{20}=-'; }
# Waits until the pane shows $1 (or, for "marquee", the marquee), at most $2 seconds (default
# 10); prints the milliseconds it took, or "timeout".
timed_wait() {
  local start end limit=$((${2:-10} * 1000))
  start=$(now_ms)
  while :; do
    if { [ "$1" = marquee ] && marquee_shown; } || { [ "$1" != marquee ] && pane | grep -qF -- "$1"; }; then
      end=$(now_ms)
      echo $((end - start))
      return 0
    fi
    [ $(($(now_ms) - start)) -gt "$limit" ] && { echo timeout; return 1; }
    kill -0 "$PID" 2>/dev/null || { echo "ended"; return 1; }
    sleep 0.01
  done
}
# The presents and title screens passed: waits for the browser to show $1; prints the ms.
to_browser() {
  timed_wait "presents....." >/dev/null || { echo "no presents screen" >&2; return 1; }
  tm send-keys -t t Space
  timed_wait "Press any Key" >/dev/null || { echo "no title screen" >&2; return 1; }
  tm send-keys -t t Space
  timed_wait "$1" "${2:-60}"
}
# The viewer's memory now, in KiB: "rss peak".
memory_kib() {
  awk '/^VmRSS:/ { r = $2 } /^VmHWM:/ { h = $2 } END { print r, h }' "/proc/$PID/status" 2>/dev/null
}
# Samples VmRSS every 0.2 s into $WORK/rss until the viewer ends (in the background).
sample_rss() {
  ( while kill -0 "$PID" 2>/dev/null; do
      awk '/^VmRSS:/ { print $2 }' "/proc/$PID/status" 2>/dev/null
      sleep 0.2
    done >"$WORK/rss" ) &
}
# Lowest and highest sampled VmRSS in KiB.
rss_range() { sort -n "$WORK/rss" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo, hi }'; }
# Escape to the end; true when the viewer ended by itself.
end_viewer() {
  tm send-keys -t t Escape
  for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || return 0; sleep 0.05; done
  return 1
}
