#!/usr/bin/env bash
# The Debian package CPack makes from the build tree: its control fields (the kit's
# version, the library dependencies dpkg-shlibdeps found, the fonts recommended), exactly
# the files it should hold with their owners and modes, the manual pages and changelog
# compressed as Debian wants, the copyright file, stripped programs; then its tree
# unpacked and the programs run from another folder, and lintian when it is installed.
# Nothing is installed on the system: that would change the machine for everyone on it.
set -u
B=${AM_BIN:?AM_BIN not set}
S=${AM_SRC:?AM_SRC not set}
WORK=$(mktemp -d)
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../support/keep_manifest.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/install_deps)"
done
VERSION=$(sed -n 's/^#define AM_KIT_VERSION "\(.*\)"$/\1/p' "$B/generated/am_version.h")
[ -n "$VERSION" ] || fail "no AM_KIT_VERSION in $B/generated/am_version.h"

(cd "$B" && cpack -G DEB -B "$WORK/pkg") > "$WORK/cpack.log" 2>&1 || fail "cpack: $(tail -5 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/pkg/am-kit_"$VERSION"_*.deb 2>/dev/null)
[ -f "$DEB" ] || fail "no am-kit_${VERSION}_ARCH.deb: $(ls "$WORK/pkg")"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = am-kit ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), not $VERSION"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Recommends)" = "fonts-pc, fonts-pc-extra, console-data" ] || fail "Recommends: $(field Recommends)"
for lib in libc6 libstdc++6 libpng16-16 zlib1g; do
  field Depends | tr ',' '\n' | grep -q "^ *$lib (>= " || fail "Depends has no versioned $lib: $(field Depends)"
done

# Exactly these files, with root as owner: programs 0755, everything else 0644.
{
  for p in amview am-proj am-render; do echo "-rwxr-xr-x root/root usr/bin/$p"; done
  for f in "$S"/art/*.ANS; do echo "-rw-r--r-- root/root usr/share/am-kit/art/${f##*/}"; done
  for f in "$S"/am-proj/am-*.ans; do echo "-rw-r--r-- root/root usr/share/am-kit/am-proj/${f##*/}"; done
  for p in amview am-proj am-render; do echo "-rw-r--r-- root/root usr/share/man/man1/$p.1.gz"; done
  echo "-rw-r--r-- root/root usr/share/doc/am-kit/changelog.gz"
  echo "-rw-r--r-- root/root usr/share/doc/am-kit/copyright"
} | sort > "$WORK/want"
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $1, $2, $6 }' | sort > "$WORK/got"
cmp -s "$WORK/want" "$WORK/got" || fail "the package's files differ: $(diff "$WORK/want" "$WORK/got" | head -6)"
dpkg-deb -c "$DEB" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' | grep -q . && fail "a folder is not 0755"

# The tree unpacked: the data equal to its sources, the pages and changelog gzip -9n.
ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x: exit status $?"
for f in "$S"/art/*.ANS; do cmp -s "$f" "$ROOT/usr/share/am-kit/art/${f##*/}" || fail "${f##*/} differs"; done
for f in "$S"/am-proj/am-*.ans; do
  cmp -s "$f" "$ROOT/usr/share/am-kit/am-proj/${f##*/}" || fail "${f##*/} differs"
done
for p in amview am-proj am-render; do
  gz="$ROOT/usr/share/man/man1/$p.1.gz"
  gzip -dc "$gz" | cmp -s - "$S/man/$p.1" || fail "$p.1.gz is not man/$p.1"
done
for gz in "$ROOT"/usr/share/man/man1/*.gz "$ROOT/usr/share/doc/am-kit/changelog.gz"; do
  # Header: flags byte 3 without a name, time stamp bytes 4-7 zero, extra flags byte 8 = 2 (-9).
  [ "$(od -An -tx1 -j3 -N6 "$gz" | tr -d ' \n')" = 000000000002 ] ||
    fail "${gz##*/} is not compressed with gzip -9n: $(od -An -tx1 -N10 "$gz")"
done
gzip -dc "$ROOT/usr/share/doc/am-kit/changelog.gz" | head -1 | grep -q "^am-kit ($VERSION) " ||
  fail "the changelog's first entry is not $VERSION"
head -1 "$ROOT/usr/share/doc/am-kit/copyright" |
  grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not in the machine-readable format"

# Stripped programs that run from any folder, on the package's own files.
mkdir "$WORK/elsewhere"
cd "$WORK/elsewhere" || fail "cd"
for p in amview am-proj am-render; do
  readelf -S "$ROOT/usr/bin/$p" | grep -q -e '\.symtab' -e '\.comment' && fail "$p is not stripped"
done
for p in amview am-proj; do
  [ "$("$ROOT/usr/bin/$p" --version)" = "$p $VERSION" ] || fail "the packaged $p --version"
done
"$ROOT/usr/bin/am-render" --dump "$ROOT/usr/share/am-kit/art/AMKIT.ANS" > "$WORK/dump" ||
  fail "the packaged am-render: exit status $?"
[ "$(head -1 "$WORK/dump")" = "screen 80 25" ] || fail "the packaged am-render drew no dump"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "the programs wrote into the folder: $(ls -A)"

# lintian, when installed: no error and no warning.
if command -v lintian > /dev/null; then
  lintian --no-cfg --fail-on error,warning "$DEB" > "$WORK/lintian" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$WORK/lintian" | head -5)"
else
  echo "lintian is not installed: the package was not checked with it (apt-get install lintian)"
fi
echo "PASS"
