#!/usr/bin/env bash
# am-render on the pack forms other than zip, each made here from one folder (a piece at
# the top, one in a subfolder, a picture, a link to the piece): tar under gzip, bzip2, xz
# and zstd (bsdtar), 7z (7z), ISO 9660 (bsdtar), cab (gcab), RAR and LHA
# (tests/support/old_packs.py; no free tool writes them). Each is drawn into DIR/PACK/ as
# a zip is: its two pieces, drawn as the same bytes as a file are, and nothing else (no
# picture, no link, no note on tar's "./"). A pack is known by its content under any name,
# and never drawn as art; ARJ fails with its message; art that only looks like a tar
# header is drawn.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
MAKER=${AM_SRC:?AM_SRC not set}/tests/support/old_packs.py
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1

mkdir -p src/SUB
printf '\033[1;31mTOP PIECE\r\n' > src/TOP.ANS
printf '\033[1;32mSUB PIECE\r\n' > src/SUB/LOW.ANS
printf 'GIF89a' > src/LOGO.GIF
ln -s TOP.ANS src/LINK.ANS
"$R" --dump src/TOP.ANS > top.dump && "$R" --dump src/SUB/LOW.ANS > low.dump || fail "the pieces as files"

# pack name | the tool it needs | the command that makes it from src/
forms=(
  "a.tar.gz|bsdtar|bsdtar -czf a.tar.gz -C src ."
  "a.tar.bz2|bsdtar|bsdtar -cjf a.tar.bz2 -C src ."
  "a.tar.xz|bsdtar|bsdtar -cJf a.tar.xz -C src ."
  "a.tar.zst|bsdtar|bsdtar --zstd -cf a.tar.zst -C src ."
  "a.7z|7z|(cd src && 7z a -snl -bso0 -bsp0 ../a.7z .)"
  "a.iso|bsdtar|bsdtar --format iso9660 -cf a.iso -C src ."
  "a.cab|gcab|(cd src && gcab -c ../a.cab TOP.ANS SUB/LOW.ANS LOGO.GIF)"
  "a.rar|python3|python3 '$MAKER' rar a.rar src"
  "a.lzh|python3|python3 '$MAKER' lha a.lzh src"
)
drawn=0
for row in "${forms[@]}"; do
  IFS='|' read -r pack tool make <<<"$row"
  if ! command -v "$tool" >/dev/null; then
    echo "skip: $pack: $tool is not installed (scripts/install-deps installs it)"
    continue
  fi
  eval "$make" > /dev/null 2>&1 && [ -s "$pack" ] || fail "$pack was not made"
  rm -rf out && mkdir out
  "$R" --out-dir out --dump "$pack" > /dev/null 2> err < /dev/null || fail "$pack: $(cat -v err)"
  [ "$(cd out && find . -type f | sort | tr '\n' ' ')" = "./a/SUB/LOW.ANS.dump ./a/TOP.ANS.dump " ] \
    || fail "$pack: files written: $(cd out && find . -type f) $(cat -v err)"
  cmp -s out/a/TOP.ANS.dump top.dump && cmp -s out/a/SUB/LOW.ANS.dump low.dump \
    || fail "$pack: a member is drawn otherwise than the same bytes as a file"
  [ ! -s err ] || fail "$pack: said $(cat -v err)"
  drawn=$((drawn + 1))
done
[ "$drawn" -gt 0 ] || fail "no form could be made"

# A member drawn by its path in the pack, and packs known by their content alone.
if command -v bsdtar >/dev/null; then
  "$R" --dump a.tar.xz/./SUB/LOW.ANS | cmp -s - low.dump || fail "a.tar.xz/./SUB/LOW.ANS"
  cp a.tar.gz piece.ans && cp a.tar.bz2 PACK.DAT
  "$R" --dump piece.ans > /dev/null 2> err < /dev/null
  [ $? = 2 ] && grep -q "piece.ans is a pack: --out-dir DIR" err || fail "a tar named .ans: $(cat -v err)"
  "$R" --dump - < a.tar.gz > /dev/null 2> err
  [ $? = 2 ] && grep -q "^am-render: - is a pack" err || fail "a pack as standard input: $(cat -v err)"
  rm -rf out && mkdir out
  "$R" --out-dir out --dump PACK.DAT < /dev/null 2> err || fail "PACK.DAT: $(cat -v err)"
  cmp -s out/PACK.DAT/TOP.ANS.dump top.dump || fail "PACK.DAT: $(cd out && find .)"
fi

# ARJ, by its name or its signature alone, fails with its message; nothing is drawn.
printf '\140\352\042\000\013\001\002\000' > OLD.ARJ
cp OLD.ARJ arj.ans
rm -rf out && mkdir out
"$R" --out-dir out --dump OLD.ARJ arj.ans 2> err < /dev/null
rc=$?
[ "$rc" = 2 ] || fail "ARJ: exit status $rc, want 2; $(cat -v err)"
for said in "OLD.ARJ: ARJ packs cannot be read: unpack it first" \
            "arj.ans: ARJ packs cannot be read: unpack it first"; do
  grep -qxF "am-render: $said" err || fail "stderr lacks /$said/: $(cat -v err)"
done
[ -z "$(ls out)" ] || fail "an ARJ pack was drawn: $(ls -R out)"
"$R" --dump arj.ans > /dev/null 2> err < /dev/null
[ $? = 2 ] && grep -qxF "am-render: arj.ans: ARJ packs cannot be read: unpack it first" err \
  || fail "ARJ alone: $(cat -v err)"

# Art whose first bytes look like a tar header but whose checksum does not hold is art.
python3 - <<'PY' || fail "the near-tar piece was not made"
h = bytearray(b"\x1b[1;33mNOT A TAR".ljust(512, b" "))
h[148:156] = b"0001234\0"
h[257:263] = b"ustar\0"
open("near.ans", "wb").write(bytes(h) + b"\r\n")
PY
"$R" --dump near.ans > near.dump 2> err || fail "near.ans: $(cat -v err)"
grep -q "^4e0e 4f0e 540e " near.dump || fail "near.ans was not drawn as art"
echo "PASS"
