#!/usr/bin/env bash
# am-render --info: the SAUCE records of files and of a pack's members as text, as JSON
# lines (read back by a JSON parser) and as index.json beside the drawings of --out-dir.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1

# The fixtures: art with a record (a title with a quote, a backslash and a code page 437
# byte, two comment lines, iCE colours and 9-pixel letters), art without one, and a zip
# holding both; a name with a control byte.
python3 - <<'PY' || fail "fixtures not made"
import struct, zipfile
art = b"\x1b[1;5;44mHi\r\n"
def record(title, flags, comments):
    r = b"SAUCE00" + title.ljust(35) + b"ann".ljust(20) + b"grp".ljust(20) + b"19970314"
    r += struct.pack("<IBB4HBB", len(art), 1, 1, 80, 25, 0, 0, len(comments), flags)
    r += b"IBM VGA".ljust(22, b"\0")
    block = b"COMNT" + b"".join(c.ljust(64) for c in comments) if comments else b""
    return b"\x1a" + block + r
with_record = art + record(b'Say "hi" \\ caf\x82', 0x05, [b"first", b"second"])
open("rec.ans", "wb").write(with_record)
open("plain.ans", "wb").write(art)
open("esc\x1b.ans", "wb").write(with_record)
with zipfile.ZipFile("pack.zip", "w") as z:
    z.writestr("in/rec.ans", with_record)
    z.writestr("plain.ans", art)
PY

# The text form: a block a file, the fields named, a file without a record said so.
"$R" --info rec.ans plain.ans $'esc\033.ans' > out 2> err || fail "--info: exit $?: $(cat err)"
for want in 'rec.ans' '  Title: Say "hi" \\ café' '  Author: ann' '  Date: 1997-03-14' \
    '  File size: 13' '  Data type: Character (1)' '  File type: ANSi (1)' '  Info: 80 25 0 0' \
    '  iCE colours: yes' '  Letter spacing: 9 pixels' '  Font: IBM VGA' '  Comment: first' \
    '  Comment: second' 'plain.ans: no SAUCE record' 'esc\\x1B.ans'; do
  grep -qxF -- "$(printf '%b' "$want")" out || fail "--info lacks the line '$want': $(cat -v out)"
done
grep -q $'\033' out && fail "--info printed a control byte of a name"

# JSON lines: one object a file (a pack's members one by one, standard input as -).
"$R" --info --json rec.ans pack.zip - missing.ans < plain.ans > out.jsonl 2> err
rc=$?
[ "$rc" = 1 ] || fail "--info --json with a missing file: exit $rc, want 1"
grep -q "cannot read missing.ans" err || fail "missing file not said: $(cat err)"
python3 - out.jsonl <<'PY' || fail "JSON lines wrong: $(cat out.jsonl)"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
files = [r["file"] for r in rows]
assert files == ["rec.ans", "pack.zip/in/rec.ans", "pack.zip/plain.ans", "-"], files
s = rows[0]["sauce"]
assert s["title"] == 'Say "hi" \\ café', s["title"]
assert (s["author"], s["group"], s["date"]) == ("ann", "grp", "1997-03-14"), s
assert s["file_size"] == 13 and s["tinfo"] == [80, 25, 0, 0], s
assert s["ice"] is True and s["letter_spacing"] == 9 and s["aspect_ratio"] is None, s
assert s["comments"] == ["first", "second"] and s["font"] == "IBM VGA", s
assert rows[1]["sauce"] == s, rows[1]
assert rows[2]["sauce"] is None and rows[3]["sauce"] is None, rows
PY

# --out-dir: the drawings, and index.json with each file's output name and record.
"$R" --out-dir o --text --info rec.ans plain.ans pack.zip > out 2> err ||
  fail "--out-dir --info: exit $?: $(cat err)"
[ -s o/rec.ans.txt ] && [ -s o/pack/in/rec.ans.txt ] || fail "drawings not written: $(ls -R o)"
python3 - o/index.json <<'PY' || fail "index.json wrong: $(cat o/index.json)"
import json, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))
got = [(r["file"], r["output"], r["sauce"] is not None) for r in rows]
assert got == [("rec.ans", "rec.ans.txt", True), ("plain.ans", "plain.ans.txt", False),
               ("pack.zip/in/rec.ans", "pack/in/rec.ans.txt", True),
               ("pack.zip/plain.ans", "pack/plain.ans.txt", False)], got
assert rows[0]["sauce"]["comments"] == ["first", "second"]
PY

# Mistakes of usage.
for args in "--json rec.ans" "--info --png x.png rec.ans" "--info --tall rec.ans"; do
  # shellcheck disable=SC2086
  "$R" $args > out 2> err
  [ $? = 2 ] || fail "$args: exit status not 2"
  [ -s out ] && fail "$args printed: $(cat out)"
done
echo PASS
