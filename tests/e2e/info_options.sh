#!/usr/bin/env bash
# --help and --version of amview and am-proj (and am-render's failed write): the usage or "name version" on standard
# output, exit status 0, no escape byte, with no terminal at all and in a real one (the
# terminal's settings untouched, no screen drawn). Any other command line is still
# ignored: the program starts. The version is the CMake project's, the one the manual
# pages show.
set -u
E2E_NAME=info-options
source "$(dirname "$0")/../support/tmux.sh"
B=${AM_BIN:?AM_BIN not set}
S=${AM_SRC:?AM_SRC not set}
VERSION=$(sed -n 's/^#define AM_KIT_VERSION "\(.*\)"$/\1/p' "$B/generated/am_version.h")
[ -n "$VERSION" ] || fail "no AM_KIT_VERSION in $B/generated/am_version.h"
declare -A BIN=([amview]="$B/amview/amview" [am-proj]="$B/am-proj/am-proj")
mkdir "$WORK/empty"

# Runs a program with no controlling terminal and no standard input, in an empty folder.
run_detached() {
  (cd "$WORK/empty" && timeout 10 setsid -w "$@" < /dev/null > "$WORK/out" 2> "$WORK/err")
}

for p in amview am-proj; do
  [ -x "${BIN[$p]}" ] || fail "${BIN[$p]} not built"
  # option | exit status | what standard output holds (a grep -x pattern of one line)
  while IFS='|' read -r opt want_rc want_line; do
    run_detached "${BIN[$p]}" $opt
    rc=$?
    [ "$rc" = "$want_rc" ] || fail "$p $opt: exit status $rc, not $want_rc ($(head -2 "$WORK/err"))"
    grep -qx -- "$want_line" "$WORK/out" || fail "$p $opt: no line '$want_line' in: $(head -3 "$WORK/out")"
    [ -s "$WORK/err" ] && fail "$p $opt wrote to standard error: $(head -2 "$WORK/err")"
    LC_ALL=C grep -q $'\x1b' "$WORK/out" && fail "$p $opt: an escape byte on standard output"
    [ -z "$(ls -A "$WORK/empty")" ] || fail "$p $opt left files: $(ls -A "$WORK/empty")"
  done <<EOF
--help|0|Usage: $p \[--help | --version\]
--help extra|0|Usage: $p \[--help | --version\]
--version|0|$p $VERSION
EOF
  [ "$(wc -l < "$WORK/out")" = 1 ] || fail "$p --version: more than one line"
  run_detached "${BIN[$p]}" --help
  grep -q "ignores any other command line" "$WORK/out" || fail "$p --help does not say the command line is ignored"
  grep -qF "$p(1)" "$WORK/out" || fail "$p --help names no manual page"

  # A help or version that cannot be written is a failure, said on standard error.
  (cd "$WORK/empty" && "${BIN[$p]}" --version > /dev/full 2> "$WORK/err")
  rc=$?
  [ "$rc" = 1 ] || fail "$p --version > /dev/full: exit status $rc, not 1"
  grep -q "cannot write to standard output" "$WORK/err" || fail "$p --version > /dev/full: $(cat "$WORK/err")"
done

# am-render takes them anywhere in its arguments, and fails on a write as the two do.
for args in "--version" "x.ans --help"; do
  (cd "$WORK/empty" && "$B/am-render/am-render" $args > /dev/full 2> "$WORK/err")
  rc=$?
  [ "$rc" = 1 ] || fail "am-render $args > /dev/full: exit status $rc, not 1"
  grep -qx "am-render: cannot write to standard output: .*" "$WORK/err" ||
    fail "am-render $args > /dev/full: $(cat "$WORK/err")"
done

# Only the exact words as the first argument: anything else starts the program as on DOS.
# am-proj started in a folder without its screen files ends at once on the missing one;
# amview with no input runs through to its closing line.
for args in "-h" "--helpx" "-- --help" "x --version"; do
  run_detached "${BIN[am-proj]}" $args
  rc=$?
  [ "$rc" = 1 ] && grep -q "Error opening file" "$WORK/out" || fail "am-proj $args did not start (status $rc)"
  grep -q "Usage\|$VERSION" "$WORK/out" && fail "am-proj $args answered as an option"
done
run_detached "${BIN[amview]}" --Help
grep -q "Thanks for using" "$WORK/out" || fail "amview --Help did not start: $(head -3 "$WORK/out")"
rm -rf "$WORK/empty" && mkdir "$WORK/empty"

# In a terminal: the text is there after the program ends, and the terminal's settings
# are as they were (no raw mode left behind, nothing drawn over the shell).
for p in amview am-proj; do
  start_program "$WORK/help-$p" "cd '$WORK/empty' && exec '${BIN[$p]}' --help"
  check_restored t "$WORK/help-$p" 0
  pane | grep -qF "Usage: $p [--help | --version]" || fail "$p --help in a terminal: no usage"
done

# The manual pages carry the same version in their headers.
for page in "$S"/man/*.1; do
  grep -q "^\.TH .* \"AM kit $VERSION\" " "$page" ||
    fail "${page##*/}: the .TH line does not say AM kit $VERSION: $(head -1 "$page")"
done
echo "PASS"
