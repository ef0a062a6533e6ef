#!/usr/bin/env bash
# am-render's command line as a table: command -> exit status, files written, messages;
# then standard input and output, the version, and writes that must leave the old file
# whole: a full disk, a file-size limit, a FIFO or a device as the target.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
SRC=${AM_SRC:?AM_SRC not set}
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
WORK=$(mktemp -d)
DISK=$WORK/disk
cleanup() { mountpoint -q "$DISK" 2>/dev/null && umount "$DISK"; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1
mkdir -p one two tmp
printf '\033[1;31mone\r\n' > one/same.ans
printf '\033[1;32mtwo\r\n' > two/same.ans
printf 'good\r\n' > good.ans
cp good.ans $'esc\033]0;x\a.ans'
mkdir dir.ans

# name | exit status | command | files that must exist after it | what standard error must
# hold (nothing at all when empty)
cases=(
  "a failing file among good ones|1|--out-dir o1 --png good.ans missing.ans dir.ans one/same.ans|o1/good.ans.png o1/same.ans.png|cannot read missing.ans: No such file or directory"
  "every file failing|2|--out-dir o2 --dump missing.ans dir.ans||cannot read dir.ans"
  "two files of one base name|0|--out-dir o3 --dump one/same.ans two/same.ans|o3/same.ans.dump o3/same.ans.2.dump|two/same.ans is written as same.ans.2.dump"
  "the same file twice|0|--out-dir o4 --text -j 1 good.ans good.ans|o4/good.ans.txt o4/good.ans.2.txt|good.ans is written as good.ans.2.txt"
  "a name with control bytes|1|--out-dir o5 good.ans $'esc\\033[31m.ans'|o5/good.ans.txt|cannot read esc\\\\x1B\\[31m.ans: No such file or directory"
  "a control name drawn|0|--out-dir o6 $'esc\\033]0;x\\a.ans'|o6/$'esc\\033]0;x\\a.ans.txt'|"
  "a read error in mid-file|2|--dump /proc/self/mem||cannot read /proc/self/mem: Input/output error"
  "an output folder that is a file|2|--out-dir good.ans --png good.ans||good.ans is not a folder"
  "--help|0|--help||"
  "an unknown option|2|--frobnicate good.ans||unknown option --frobnicate"
  "several files without --out-dir|2|--dump good.ans good.ans||several FILEs need --out-dir"
  "-j 0|2|--out-dir o7 -j 0 good.ans||-j wants a number from 1"
  "--colors with --png|2|--colors=256 --png x.png good.ans||--colors goes with --text"
  "a bad colour depth|2|--colors=8 good.ans||--colors is 24bit, 256 or 16"
  "standard input twice|2|--out-dir o8 - -||standard input .* only once"
  "--stdout and --tall|2|--stdout --tall good.ans||--stdout prints with --dump or --text only"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name want args files message <<<"$row"
  eval "set -- $args"
  "$R" "$@" > out 2> err < /dev/null
  rc=$?
  [ "$rc" = "$want" ] || fail "$name: exit status $rc, want $want; stderr: $(cat -v err)"
  for f in $files; do
    eval "f=$f"
    [ -s "$f" ] || fail "$name: $(printf %q "$f") not written"
  done
  if [ -z "$message" ]; then
    [ ! -s err ] || fail "$name: unexpected on stderr: $(cat -v err)"
  else
    grep -qE -- "$message" err || fail "$name: stderr lacks /$message/: $(cat -v err)"
  fi
  ! grep -q $'\033' err || fail "$name: a raw escape reached standard error"
done
# Two outputs of one base name hold each its own drawing.
grep -q "^6f0c 6e0c 650c " o3/same.ans.dump && grep -q "^740a 770a 6f0a " o3/same.ans.2.dump \
  || fail "the two drawings of same.ans were mixed up"
grep -q "^usage: am-render" <("$R" --help) || fail "--help does not print the usage on standard output"

# The version: the program's name and the kit's one number, from the CMake project.
version=$(sed -n 's/^project(am_kit VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
[ "$("$R" --version)" = "am-render $version" ] || fail "--version: $("$R" --version)"

# "-" in and out: a FILE from standard input, the PNG to standard output.
printf 'in\r\n' | TMPDIR=$WORK/tmp "$R" --dump - | grep -q "^6907 6e07 " || fail "--dump - does not draw standard input"
printf 'in\r\n' | "$R" --out-dir o9 --dump - good.ans && [ -s o9/stdin.dump ] && [ -s o9/good.ans.dump ] \
  || fail "- in a folder is not written as stdin.dump"
"$R" --png - good.ans > piped.png && "$R" --png file.png good.ans && cmp -s piped.png file.png \
  || fail "--png - does not write the same PNG to standard output"
# The copy of standard input is gone afterwards, also when the reader stops early.
for _ in 1 2 3; do
  for i in $(seq 1 300); do printf 'row %d\r\n' "$i"; done | TMPDIR=$WORK/tmp "$R" --tall --text - | head -1 > /dev/null
done
[ -z "$(ls -A tmp)" ] || fail "copies of standard input left behind: $(ls tmp)"

# --text in the colours of the terminal it prints to (through script(1), which gives it a
# terminal), 24-bit into a pipe; --colors chooses. Bright red R is the first cell.
printf '\033[1;31mR\r\n' > red.ans
on_tty() { env TERM="$1" COLORTERM="$2" script -q -e -c "$R --text $3 red.ans" /dev/null | head -1; }
in_pipe() { env TERM="$1" COLORTERM="$2" "$R" --text $3 red.ans | head -1; }
depths=(
  "on_tty|xterm-256color||;38;5;203;48;5;16mR"
  "on_tty|linux||;1;31;40mR"
  "on_tty|xterm-256color|truecolor|;38;2;255;85;85;48;2;0;0;0mR"
  "on_tty|xterm|truecolor|;1;31;40mR"
  "on_tty|vt100|truecolor|;1mR"
  "in_pipe|xterm-256color||;38;2;255;85;85;48;2;0;0;0mR"
  "in_pipe|xterm-256color||;38;5;203;48;5;16mR|--colors=256"
  "on_tty|xterm|truecolor|;91;40mR|--colors=16"
)
if command -v script > /dev/null; then
  for row in "${depths[@]}"; do
    IFS='|' read -r how term colorterm want flags <<<"$row"
    "$how" "$term" "$colorterm" "$flags" | grep -qF -- $'\033[0'"$want" \
      || fail "--text $flags $how with TERM=$term COLORTERM=$colorterm: $("$how" "$term" "$colorterm" "$flags" | cut -c1-40 | cat -v)"
  done
else
  echo "skipped: colours on a terminal (no script(1))"
fi

# Writes that fail leave the old PNG byte for byte and no temporary beside it.
for i in $(seq 1 300); do printf '\033[%dmrow %d\r\n' $((31 + i % 7)) "$i"; done > long.ans
check_old() {  # $1 the PNG, $2 what it held, $3 the case
  [ "$(cat "$1")" = "$2" ] || fail "$3: the old file changed"
  ! ls -A "$(dirname "$1")" | grep -q '~$' || fail "$3: a temporary was left behind"
}
printf 'OLD PNG' > limited.png
( ulimit -f 1; "$R" --png limited.png --tall long.ans ) 2> err; rc=$?
[ "$rc" = 2 ] && grep -q "cannot write limited.png: File too large" err || fail "file-size limit: $rc $(cat err)"
check_old limited.png 'OLD PNG' "file-size limit"
mkdir -p "$DISK"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$DISK" 2>/dev/null; then
  printf 'OLD PNG' > "$DISK/full.png"
  dd if=/dev/zero of="$DISK/filler" bs=4k 2>/dev/null
  "$R" --out-dir "$DISK" --png --tall full.ans 2>/dev/null  # no such file: nothing to say
  cp long.ans full.ans
  "$R" --png "$DISK/full.png" --tall full.ans 2> err; rc=$?
  [ "$rc" = 2 ] && grep -q "No space left on device" err || fail "full disk: $rc $(cat err)"
  check_old "$DISK/full.png" 'OLD PNG' "full disk"
else
  echo "skipped: full disk (a tmpfs cannot be mounted here)"
fi

# Targets that are not regular files are refused and stay what they were.
mkfifo fifo.png
ln -s /dev/null null.png
for target in fifo.png null.png; do
  "$R" --png "$target" good.ans 2> err; rc=$?
  [ "$rc" = 2 ] && grep -q "will not replace $target: it is a" err || fail "$target: $rc $(cat err)"
done
[ -p fifo.png ] && [ -L null.png ] && [ -c /dev/null ] || fail "a FIFO or device target was replaced"
mkdir o10 && mkfifo o10/good.ans.png
"$R" --out-dir o10 --png good.ans one/same.ans 2> err; rc=$?
[ "$rc" = 1 ] && [ -p o10/good.ans.png ] && [ -s o10/same.ans.png ] || fail "a FIFO in the folder: $rc $(cat err)"
echo "PASS"
