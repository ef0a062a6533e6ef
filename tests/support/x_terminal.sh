# Real terminal emulators on a virtual X server, for the tests of terminal images: the
# server (Xvfb, on a display it picks), one terminal window at a time (xterm as a VT340,
# mlterm, kitty) running a program_script of tmux.sh, keys typed into it, screenshots of
# it (xwd) and the search for a picture in them (window-shot). Sourced after tmux.sh
# (WORK, fail, program_script), with AM_BIN set. Whatever cannot start fails the test
# with the reason; the terminal and the server end on every way out.
X_SHOT=$AM_BIN/tools/window-shot/window-shot
X_SERVER_PID=
X_TERM_PID=
X_WINDOW=
X_SCREEN=2000x1200x24  # room for a window of 1600x1000 pixels (scale 2 at 10x20 cells)

x_teardown() {
  [ -n "$X_TERM_PID" ] && kill "$X_TERM_PID" 2>/dev/null && wait "$X_TERM_PID" 2>/dev/null
  [ -n "$X_SERVER_PID" ] && kill "$X_SERVER_PID" 2>/dev/null && wait "$X_SERVER_PID" 2>/dev/null
  X_TERM_PID= X_SERVER_PID=
}
e2e_cleanup() { x_teardown; }

# Fails unless the X tools and the programs given are installed, and window-shot is built.
x_need() {
  local p
  for p in Xvfb xwd xdotool "$@"; do
    command -v "$p" >/dev/null || fail "$p is not installed (scripts/install_deps installs it)"
  done
  [ -x "$X_SHOT" ] || fail "$X_SHOT not built"
}

# Starts Xvfb on the first free display (it writes the number it took to a file) and sets
# DISPLAY; fails with the server's words when it does not come up within 10 s.
x_server_start() {
  : >"$WORK/display"
  Xvfb -displayfd 9 -screen 0 "$X_SCREEN" -nolisten tcp 9>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  X_SERVER_PID=$!
  for _ in $(seq 200); do
    grep -q '^[0-9]' "$WORK/display" && break
    kill -0 "$X_SERVER_PID" 2>/dev/null || fail "Xvfb ended at its start: $(tail -3 "$WORK/xvfb.log")"
    sleep 0.05
  done
  grep -q '^[0-9]' "$WORK/display" || fail "Xvfb named no display within 10 s"
  export DISPLAY=:$(head -1 "$WORK/display")
}

# The command line of terminal $1 (xterm, mlterm, kitty) for a window of $2 columns and
# $3 rows, running `sh $4`, into the array X_COMMAND: a fixed font, no border, padding or
# scroll bar, no blinking cursor, no bell, and amtest as the window's class or instance
# name, by which it is found.
x_terminal_command() {
  local kind=$1 cols=$2 rows=$3 script=$4
  case $kind in
    xterm)
      # A VT340 draws sixel; its 16 colour registers are more here, and images may be as
      # large as the window of a doubled screen.
      X_COMMAND=(xterm -ti vt340 -name amtest -geometry "${cols}x${rows}+0+0" -bw 0 -fn 10x20
        -xrm '*numColorRegisters: 256' -xrm '*maxGraphicSize: 2048x2048'
        -xrm '*internalBorder: 0' -xrm '*scrollBar: false' -xrm '*cursorBlink: false'
        -xrm '*visualBell: false')
      # X_XTERM_LOG names a file for every byte the program sends.
      [ -n "${X_XTERM_LOG:-}" ] && X_COMMAND+=(-l -lf "$X_XTERM_LOG")
      X_COMMAND+=(-e sh "$script") ;;
    mlterm)
      X_COMMAND=(mlterm -N amtest --geometry "${cols}x${rows}+0+0" --sb=false --border=0
        --fontsize=16 --bel=none --blink=false -e sh "$script") ;;
    kitty)
      X_COMMAND=(kitty --config NONE --name amtest --class amtest -o linux_display_server=x11
        -o remember_window_size=no -o "initial_window_width=${cols}c"
        -o "initial_window_height=${rows}c" -o placement_strategy=top-left
        -o window_padding_width=0 -o font_size=12 -o cursor_blink_interval=0
        -o enable_audio_bell=no -o update_check_interval=0 sh "$script") ;;
    *) fail "no terminal called $kind" ;;
  esac
}

# Starts terminal $1 ($2 columns, $3 rows) running $4/run.sh of program_script, with a home
# and configuration folder of its own (so nobody's settings count) and no multiplexer or
# graphics setting of the test's own environment, and waits up to 10 s for its window:
# X_WINDOW. kitty draws through OpenGL, which Xvfb has only in software.
x_terminal_start() {
  local kind=$1 home=$WORK/home-$1
  mkdir -p "$home"
  x_terminal_command "$kind" "$2" "$3" "$4/run.sh"
  env -u TMUX -u STY -u AM_GRAPHICS -u COLORTERM HOME="$home" XDG_CONFIG_HOME="$home/.config" XENVIRONMENT=/dev/null \
    LIBGL_ALWAYS_SOFTWARE=1 "${X_COMMAND[@]}" >"$WORK/$kind.log" 2>&1 &
  X_TERM_PID=$!
  X_WINDOW=
  for _ in $(seq 100); do
    X_WINDOW=$(xdotool search --any --class --classname '^amtest$' 2>/dev/null | head -1)
    [ -n "$X_WINDOW" ] && xwininfo -id "$X_WINDOW" 2>/dev/null | grep -q IsViewable && break
    X_WINDOW=
    kill -0 "$X_TERM_PID" 2>/dev/null || fail "$kind ended at its start: $(tail -3 "$WORK/$kind.log")"
    sleep 0.1
  done
  [ -n "$X_WINDOW" ] || fail "$kind showed no window within 10 s: $(tail -3 "$WORK/$kind.log")"
  xdotool windowfocus --sync "$X_WINDOW" || fail "cannot give $kind the keyboard"
}

# Ends the terminal (its program with it) and waits until it is gone.
x_terminal_end() {
  [ -n "$X_TERM_PID" ] && kill "$X_TERM_PID" 2>/dev/null && wait "$X_TERM_PID" 2>/dev/null
  X_TERM_PID= X_WINDOW=
}

# Types the keys named (xdotool's names: space, Return, F1, Escape) into the window.
x_keys() {
  xdotool windowfocus --sync "$X_WINDOW" key --delay 50 "$@" || fail "cannot type $* into the window"
}

# The window's width and height in pixels.
x_window_size() {
  xwininfo -id "$X_WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}

# Screenshot of the window into $1.
x_shot() { xwd -silent -id "$X_WINDOW" -out "$1" || fail "xwd could not take the window"; }

# Keeps the screenshot $1 as $AM_BIN/e2e-shots/$2.png, to look at after a failure.
x_keep_shot() {
  mkdir -p "$AM_BIN/e2e-shots" && "$X_SHOT" png "$1" "$AM_BIN/e2e-shots/$2.png" &&
    echo "the window is in $AM_BIN/e2e-shots/$2.png"
}

# Takes screenshots until the picture $1 (a PNG) stands in the window in two of them in a
# row at the same place (the rest of the arguments go to window-shot find), for at most
# 20 s. X_FOUND is then "found at X,Y, largest channel difference D". On failure the last
# screenshot is kept under the name $2.
x_wait_picture() {
  local png=$1 name=$2 out last=
  shift 2
  for _ in $(seq 100); do
    x_shot "$WORK/shot.xwd"
    out=$("$X_SHOT" find "$WORK/shot.xwd" "$png" "$@")
    if [ $? = 0 ] && [ "$out" = "$last" ]; then
      X_FOUND=$out
      return 0
    fi
    case $out in found*) last=$out ;; *) last= ;; esac
    sleep 0.2
  done
  x_keep_shot "$WORK/shot.xwd" "$name"
  fail "$name: the picture never stood in the window: $out"
}

# Takes screenshots until the window differs from the last one taken ($WORK/shot.xwd),
# for at most 20 s; the new one is then in $WORK/shot.xwd.
x_wait_change() {
  mv "$WORK/shot.xwd" "$WORK/before.xwd"
  for _ in $(seq 100); do
    x_shot "$WORK/shot.xwd"
    cmp -s "$WORK/shot.xwd" "$WORK/before.xwd" || return 0
    sleep 0.2
  done
  fail "the window never changed: $*"
}

# Takes screenshots until two in a row are the same and the command given succeeds, for
# at most 20 s; the last is in $WORK/shot.xwd.
x_wait_still() {
  for _ in $(seq 100); do
    x_shot "$WORK/shot.xwd"
    if [ -f "$WORK/last.xwd" ] && cmp -s "$WORK/shot.xwd" "$WORK/last.xwd" && "$@"; then
      rm -f "$WORK/last.xwd"
      return 0
    fi
    mv "$WORK/shot.xwd" "$WORK/last.xwd"
    sleep 0.2
  done
  mv "$WORK/last.xwd" "$WORK/shot.xwd"
  fail "the window never stood still with: $*"
}
