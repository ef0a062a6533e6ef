#!/usr/bin/env bash
# am-render on packs made here with python3's zipfile: a pack into DIR/PACK/ (subfolders
# kept, names that would leave the folder cleaned or refused and said so), damaged packs
# failing by name among good ones, PACK.zip/MEMBER drawing exactly what the same bytes as
# a file draw, and a member that expands far past any art stopped at its bound.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1

python3 - <<'PY'
import zipfile
def pack(name, members, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(name, "w", method) as z:
        for path, data in members:
            z.writestr(path, data)
pack("art.zip", [
    ("TOP.ANS", b"\x1b[1;31mtop\r\n"),
    ("one/SAME.ANS", b"\x1b[1;32mone\r\n"),
    ("two/SAME.ANS", b"\x1b[1;34mtwo\r\n"),
    ("../../climb.ans", b"climb\r\n"),
    ("/abs.ans", b"abs\r\n"),
    ("c:\\dos\\drive.asc", b"drive\r\n"),
    ("ctl\x1b[31m.ans", b"ctl\r\n"),
    ("logo.gif", b"GIF89a"),
    ("deep/er/FILE_ID.DIZ", b"diz\r\n"),
])
# A member that expands to far more than any art, a few KiB in the pack: the letter at the
# top left tells how far it was drawn.
bomb = b"".join(b"\x1b[1;1H" + bytes([65 + i]) for i in range(26)) * 115385
pack("bomb.zip", [("bomb.ans", bomb)])
open("first16m.ans", "wb").write(bomb[:16 << 20])
# Damage: a pack cut in its second member's data, and a stored member whose checksum
# no longer matches its bytes.
body = b"".join(b"row %04d\r\n" % i for i in range(3000))
pack("cut.zip", [("first.ans", b"first\r\n"), ("second.ans", body), ("third.ans", b"third\r\n")],
     zipfile.ZIP_STORED)
data = open("cut.zip", "rb").read()
open("cut.zip", "wb").write(data[:data.index(b"row 1500")])
pack("crc.zip", [("good.ans", b"good\r\n"), ("bad.ans", b"bad data here\r\n"), ("after.ans", b"after\r\n")],
     zipfile.ZIP_STORED)
data = open("crc.zip", "rb").read()
open("crc.zip", "wb").write(data.replace(b"bad data", b"BAD data"))
# Names as tools stored them: code page 437 bytes without the UTF-8 flag (zipfile flags
# every name that is not ASCII, so those bytes go in afterwards), and flagged UTF-8 names,
# one of them holding the C1 control U+009B.
pack("names.zip", [("CAF@.ANS", b"cafe\r\n"), ("A@B.ANS", b"cent\r\n"),
                   ("caf\u00e9.ans", b"utf8\r\n"), ("csi\u009b2J.ans", b"csi\r\n")])
data = open("names.zip", "rb").read()
open("names.zip", "wb").write(data.replace(b"CAF@", b"CAF\x82").replace(b"A@B", b"A\x9bB"))
PY
[ -s art.zip ] && [ -s crc.zip ] && [ -s names.zip ] || fail "the packs were not made"
printf '\033[1;31mtop\r\n' > top.ans

# A pack into out/art/: members in subfolders apart, a base name met twice in two folders.
"$R" --out-dir out --dump art.zip top.ans > /dev/null 2> err < /dev/null
rc=$?
[ "$rc" = 1 ] || fail "art.zip: exit status $rc, want 1 (the absolute name is refused); $(cat -v err)"
for f in art/TOP.ANS art/one/SAME.ANS art/two/SAME.ANS art/climb.ans art/dos/drive.asc \
         art/ctl_[31m.ans art/deep/er/FILE_ID.DIZ top.ans; do
  [ -s "out/$f.dump" ] || fail "out/$f.dump not written: $(ls -R out) $(cat -v err)"
done
grep -q "^6f0a 6e0a 650a " out/art/one/SAME.ANS.dump && grep -q "^7409 7709 6f09 " out/art/two/SAME.ANS.dump \
  || fail "the two SAME.ANS were mixed up"
cmp -s out/art/TOP.ANS.dump out/top.ans.dump || fail "a member is drawn otherwise than the same bytes as a file"
# Nothing outside out/art/ but the plain FILE's drawing, nothing for what is not art.
[ "$(find out -type f | sort | tr '\n' ' ')" = "$(printf '%s ' out/art/TOP.ANS.dump out/art/climb.ans.dump \
  out/art/ctl_[31m.ans.dump out/art/deep/er/FILE_ID.DIZ.dump out/art/dos/drive.asc.dump \
  out/art/one/SAME.ANS.dump out/art/two/SAME.ANS.dump out/top.ans.dump | tr ' ' '\n' | sort | tr '\n' ' ')" ] \
  || fail "files written: $(find out -type f)"
[ ! -e climb.ans ] && [ ! -e ../climb.ans.dump ] && [ ! -e /abs.ans.dump ] || fail "a member climbed out"
for said in "art.zip/../../climb.ans is written as art/climb.ans.dump" \
            'art.zip/c:.dos.drive.asc is written as art/dos/drive.asc.dump' \
            'art.zip/ctl\\x1B\[31m.ans is written as art/ctl_\[31m.ans.dump' \
            "art.zip//abs.ans is left out: its name is an absolute path"; do
  grep -q -- "$said" err || fail "stderr lacks /$said/: $(cat -v err)"
done
! grep -q $'\033' err || fail "a raw escape reached standard error"

# Member names in UTF-8 for the files written: code page 437 converted, a C1 control
# cleaned with a note (and escaped in it), nothing raw on standard error.
"$R" --out-dir nm --dump names.zip > /dev/null 2> err < /dev/null || fail "names.zip: $(cat -v err)"
[ "$(cd nm/names && ls | sort | tr '\n' ' ')" = "$(printf '%s ' 'A¢B.ANS.dump' 'CAFé.ANS.dump' \
  'café.ans.dump' csi_2J.ans.dump | tr ' ' '\n' | sort | tr '\n' ' ')" ] || fail "names written: $(ls nm/names)"
grep -q "^6307 6107 6607 6507 " nm/names/CAFé.ANS.dump || fail "CAFé.ANS is not the member CAF\\x82.ANS"
[ "$(cat err)" = 'am-render: names.zip/csi\xC2\x9B2J.ans is written as names/csi_2J.ans.dump: its name is made safe to write in the folder' ] \
  || fail "names.zip: stderr $(cat -v err)"
"$R" --dump names.zip/CAFé.ANS | cmp -s - nm/names/CAFé.ANS.dump || fail "names.zip/CAFé.ANS does not draw that member"

# Damaged packs fail by name; the good members and the other FILE are written, exit 1.
"$R" --out-dir bad --dump -j 2 cut.zip crc.zip top.ans > /dev/null 2> err < /dev/null
rc=$?
[ "$rc" = 1 ] || fail "damaged packs: exit status $rc, want 1; $(cat -v err)"
for f in cut/first.ans crc/good.ans crc/after.ans top.ans; do
  [ -s "bad/$f.dump" ] || fail "bad/$f.dump not written: $(cat -v err)"
done
for said in "cut.zip is cut short (no central directory): 2 art members listed before the cut" \
            "cannot read cut.zip/second.ans: the pack is cut short in it" \
            "cannot read crc.zip/bad.ans: its data fails its checksum"; do
  grep -q -- "$said" err || fail "stderr lacks /$said/: $(cat -v err)"
done
[ ! -e bad/crc/bad.ans.dump ] && [ ! -e bad/cut/second.ans.dump ] || fail "a damaged member was written"
[ -z "$(find bad -name '.*')" ] || fail "temporaries left behind: $(find bad -name '.*')"

# PACK.zip/MEMBER in each output form: what the same bytes as a file give.
printf '\033[1;32mone\r\n' > same.ans
for form in "--dump" "--text" "--stdout --dump" "--tall --dump"; do
  "$R" $form art.zip/one/SAME.ANS > member.out 2> err || fail "$form art.zip/one/SAME.ANS: $(cat -v err)"
  "$R" $form same.ans > file.out || fail "$form same.ans failed"
  cmp -s member.out file.out || fail "$form: the member and the file differ"
done
"$R" --png member.png art.zip/one/SAME.ANS 2> err && "$R" --png file.png same.ans && cmp -s member.png file.png \
  || fail "--png: the member and the file differ; $(cat -v err)"
"$R" --dump art.zip/one/NONE.ANS > /dev/null 2> err
[ $? = 2 ] && grep -q "cannot read art.zip/one/NONE.ANS: No such file or directory" err || fail "a missing member: $(cat -v err)"
"$R" --dump art.zip > /dev/null 2> err
[ $? = 2 ] && grep -q "art.zip is a pack: --out-dir DIR" err || fail "a pack without --out-dir: $(cat -v err)"

# A member that expands without end is drawn from its first 16 MiB, and said so.
"$R" --dump bomb.zip/bomb.ans > bomb.out 2> err || fail "bomb.zip/bomb.ans: $(cat -v err)"
grep -q "only the first 16777216 bytes of the member are drawn" err || fail "the bound is not said: $(cat -v err)"
"$R" --dump first16m.ans | cmp -s - bomb.out || fail "the bounded drawing is not that of the first 16 MiB"
echo "PASS"
