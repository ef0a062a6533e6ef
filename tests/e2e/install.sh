#!/usr/bin/env bash
# The install from the build tree into a temporary prefix (with a blank in its path): the
# programs, the art, the screen files and the manual pages in place and nothing else, the
# pages clean under groff -ww and man -l, the installed am-render working on its own; then
# make uninstall, which removes exactly what was installed.
set -u
B=${AM_BIN:?AM_BIN not set}
S=${AM_SRC:?AM_SRC not set}
WORK=$(mktemp -d)
PREFIX="$WORK/pre fix"
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../support/keep_manifest.sh"

cmake --install "$B" --prefix "$PREFIX" > "$WORK/install.log" 2>&1 ||
  fail "cmake --install: $(tail -3 "$WORK/install.log")"

# Exactly these files, and the shared ones equal to their sources.
{
  for p in amview am-proj am-render; do echo "bin/$p"; done
  for f in "$S"/art/*.ANS; do echo "share/am-kit/art/${f##*/}"; done
  for f in "$S"/am-proj/am-*.ans; do echo "share/am-kit/am-proj/${f##*/}"; done
  for p in amview am-proj am-render; do echo "share/man/man1/$p.1"; done
} | sort > "$WORK/want"
(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | sort) > "$WORK/got"
cmp -s "$WORK/want" "$WORK/got" || fail "installed files differ: $(diff "$WORK/want" "$WORK/got" | head -5)"
for p in amview am-proj am-render; do [ -x "$PREFIX/bin/$p" ] || fail "bin/$p is not executable"; done
for f in "$S"/art/*.ANS; do cmp -s "$f" "$PREFIX/share/am-kit/art/${f##*/}" || fail "${f##*/} differs"; done
for f in "$S"/am-proj/am-*.ans; do
  cmp -s "$f" "$PREFIX/share/am-kit/am-proj/${f##*/}" || fail "${f##*/} differs"
done

# The installed am-render draws an installed piece without the build tree.
"$PREFIX/bin/am-render" --dump "$PREFIX/share/am-kit/art/AMKIT.ANS" > "$WORK/dump" ||
  fail "installed am-render: exit status $?"
[ "$(head -1 "$WORK/dump")" = "screen 80 25" ] || fail "installed am-render: no dump"

# Every page formats without a warning and has the sections a reader looks for.
for p in amview am-proj am-render; do
  page="$PREFIX/share/man/man1/$p.1"
  if command -v groff > /dev/null; then
    groff -ww -man -Tutf8 "$page" > "$WORK/out" 2> "$WORK/err" || fail "groff $p.1: exit status $?"
    [ -s "$WORK/err" ] && fail "groff $p.1 warns: $(head -3 "$WORK/err")"
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT "SEE ALSO"; do
      sed 's/.\x08//g' "$WORK/out" | grep -q "^$section\$" || fail "$p.1 has no $section section"
    done
  else
    echo "groff is not installed: $p.1 not formatted (apt-get install groff-base)"
  fi
  if command -v man > /dev/null; then
    MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings=all -l "$page" > "$WORK/out" 2> "$WORK/err" ||
      fail "man -l $p.1: exit status $?"
    [ -s "$WORK/err" ] && fail "man -l $p.1 warns: $(head -3 "$WORK/err")"
    grep -q "EXIT STATUS" "$WORK/out" || fail "man -l $p.1 shows no page"
  else
    echo "man is not installed: man -l $p.1 not tried"
  fi
done

# make uninstall removes what was installed, and only that: a file of the user's in
# bin/ stays, the folders of share/am-kit go.
echo mine > "$PREFIX/bin/keep-me"
make -s -C "$S" BUILD="$B" uninstall > "$WORK/uninstall.log" 2>&1 ||
  fail "make uninstall: $(tail -3 "$WORK/uninstall.log")"
left=$(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||')
[ "$left" = "bin/keep-me" ] || fail "after uninstall: $(echo "$left" | head -5)"
[ -e "$PREFIX/share/am-kit" ] && fail "share/am-kit is still there"
[ -e "$MANIFEST" ] && fail "install_manifest.txt is still there"
# A second uninstall has nothing to remove, and says so.
make -s -C "$S" BUILD="$B" uninstall > "$WORK/again.log" 2>&1 && fail "a second uninstall succeeded"
grep -q "nothing was installed" "$WORK/again.log" || fail "second uninstall: $(cat "$WORK/again.log")"
echo "PASS"
