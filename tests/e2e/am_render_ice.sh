#!/usr/bin/env bash
# am-render and what a SAUCE record says of the look: --ice (the blink bit as a bright
# background) in --dump, --text and --png; --font-width auto from the letter spacing;
# --aspect (dos: every pixel row repeated once or twice, 400 rows to 540) from the aspect
# flag; the three per file in an --out-dir run, and index.json saying what was applied;
# bad values. The pieces are made by scripts/make_ice_sample.py; PNGs are read back here.
set -u
R=${AM_BIN:?AM_BIN not set}/am-render/am-render
S=${AM_SRC:?AM_SRC not set}
[ -x "$R" ] || { echo "FAIL: $R not built"; exit 1; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 0; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1
# name | the record's flags (none: no record)
for piece in ice:1 plain:0 none:none nine:4 eight:2 legacy:8 square:16; do
  python3 "$S/scripts/make_ice_sample.py" "${piece%%:*}.ans" "${piece#*:}" || fail "fixture $piece"
done
# The PNG's pixels: "W H" then, for each pixel asked for as X,Y, its colour as RRGGBB;
# with --rows, a line a pixel row (its palette numbers in hex).
cat > png.py <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, chunks = 8, {}
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    chunks.setdefault(kind, b"")
    chunks[kind] += data[pos + 8:pos + 8 + n]
    pos += 12 + n
w, h, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
assert depth == 4 and colour == 3, (depth, colour)
raw, stride, rows, prev = zlib.decompress(chunks[b"IDAT"]), (w + 1) // 2, [], bytes((w + 1) // 2)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 1] if i else 0
        b, c = prev[i], prev[i - 1] if i else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= min(abs(p - b), abs(p - c)) else b if abs(p - b) <= abs(p - c) else c][f]
        line[i] = (line[i] + pred) & 255
    prev = bytes(line)
    rows.append("".join("%x%x" % (v >> 4, v & 15) for v in line)[:w])
pal = chunks[b"PLTE"]
print(w, h)
if sys.argv[2:] == ["--rows"]:
    print("\n".join(rows))
for xy in sys.argv[2:]:
    if xy != "--rows":
        x, y = map(int, xy.split(","))
        i = int(rows[y][x], 16)
        print(pal[3 * i:3 * i + 3].hex())
PY
px() { python3 png.py "$@"; }

# --dump: the attribute bytes as the file set them in every mode (e0: blink bit, brown
# background, black letters); the header says when they are shown as bright backgrounds.
for c in "auto|ice|screen 80 25 ice" "on|ice|screen 80 25 ice" "off|ice|screen 80 25" \
         "auto|plain|screen 80 25" "on|none|screen 80 25 ice" "auto|none|screen 80 25"; do
  IFS='|' read -r mode piece head <<<"$c"
  "$R" --dump --ice="$mode" "$piece.ans" > out.dump || fail "--dump --ice=$mode $piece: $?"
  [ "$(head -1 out.dump)" = "$head" ] || fail "--dump --ice=$mode $piece: header '$(head -1 out.dump)', want '$head'"
  [ "$(sed -n 4p out.dump | cut -d' ' -f6)" = 69e0 ] || fail "--dump --ice=$mode $piece: $(sed -n 4p out.dump)"
done
# The default is auto.
"$R" --dump ice.ans | head -1 | grep -qx 'screen 80 25 ice' || fail "--dump without --ice is not auto"

# --text: bright backgrounds as their colours and no blink; off: the dark half, blinking.
"$R" --text --colors=24bit ice.ans > on.txt || fail "--text: $?"
"$R" --text --colors=24bit --ice off ice.ans > off.txt || fail "--text --ice off: $?"
"$R" --text --colors=16 ice.ans > on16.txt || fail "--text --colors=16: $?"
E=$'\e'
grep -qF "${E}[0;38;2;0;0;0;48;2;255;255;85m" <(sed -n 3p on.txt) || fail "--text: no yellow background: $(sed -n 3p on.txt | cat -v)"
grep -q ';5m' on.txt && fail "--text with iCE colours blinks"
grep -qF "${E}[0;38;2;0;0;0;48;2;170;85;0;5m" <(sed -n 3p off.txt) || fail "--text --ice off: $(sed -n 3p off.txt | cat -v)"
grep -qF "${E}[0;30;103m" <(sed -n 3p on16.txt) || fail "--text --colors=16: $(sed -n 3p on16.txt | cat -v)"

# --png: the cell at column 4, row 3 is a blank on the title's background.
"$R" --png on.png ice.ans || fail "--png: $?"
"$R" --png off.png --ice=off ice.ans || fail "--png --ice=off: $?"
"$R" --png plain-on.png --ice=on plain.ans || fail "--png --ice=on: $?"
[ "$(px on.png 25,33 | tail -1)" = ffff55 ] || fail "--png --ice=auto: $(px on.png 25,33)"
[ "$(px off.png 25,33 | tail -1)" = aa5500 ] || fail "--png --ice=off: $(px off.png 25,33)"
[ "$(px plain-on.png 25,33 | tail -1)" = ffff55 ] || fail "--png --ice=on: $(px plain-on.png 25,33)"

# --font-width auto (the default) from the letter spacing, else 8; a width given wins.
for c in "nine||720 400" "eight||640 400" "ice||640 400" "none||640 400" "nine|--font-width 8|640 400" \
         "eight|--font-width=9|720 400" "nine|--font-width auto|720 400"; do
  IFS='|' read -r piece opt want <<<"$c"
  "$R" --png w.png $opt "$piece.ans" || fail "--png $opt $piece: $?"
  [ "$(px w.png | head -1)" = "$want" ] || fail "--png $opt $piece: $(px w.png | head -1), want $want"
done

# --aspect: dos stretches 400 rows to 540, every row a whole repeat of one of the square
# picture's, in order, each once or twice; auto follows the record's legacy flag.
for c in "legacy||640 540" "legacy|--aspect square|640 400" "square||640 400" "none||640 400" \
         "ice|--aspect=dos|640 540" "nine|--aspect dos --scale 2|1440 1080"; do
  IFS='|' read -r piece opt want <<<"$c"
  "$R" --png a.png $opt "$piece.ans" || fail "--png $opt $piece: $?"
  [ "$(px a.png | head -1)" = "$want" ] || fail "--png $opt $piece: $(px a.png | head -1), want $want"
done
"$R" --png square.png --aspect square ice.ans && "$R" --png dos.png --aspect dos ice.ans || fail "--aspect"
python3 - <(px square.png --rows) <(px dos.png --rows) <<'PY' || fail "--aspect dos rows are not whole repeats"
import sys
square = open(sys.argv[1]).read().split("\n")[1:401]
dos = open(sys.argv[2]).read().split("\n")[1:541]
assert len(square) == 400 and len(dos) == 540
def made_of(out, src):
    """Whether `out` is `src` with each row once or twice, in order (rows may be equal)."""
    ends = {0}
    for row in src:
        ends = {e + n for e in ends for n in (1, 2) if out[e:e + n] == [row] * n}
    return len(out) in ends
# Spread evenly: every 20 rows of the picture become 27, block by block.
for k in range(20):
    assert made_of(dos[27 * k:27 * k + 27], square[20 * k:20 * k + 20]), "block %d" % k
PY

# --out-dir: each file its own look; index.json says what was applied.
"$R" --out-dir pics --png --info ice.ans nine.ans legacy.ans none.ans > /dev/null || fail "--out-dir: $?"
# (a pixel of the title's background: 32-47 square, 44-64 stretched)
for c in "ice|640 400|30,40|ffff55" "nine|720 400|30,40|aa5500" "legacy|640 540|30,56|aa5500" \
         "none|640 400|30,40|aa5500"; do
  IFS='|' read -r piece want at colour <<<"$c"
  got=$(px "pics/$piece.ans.png" "$at" | tr '\n' ' ')
  [ "$got" = "$want $colour " ] || fail "--out-dir $piece: $got, want $want $colour"
done
python3 - pics/index.json <<'PY' || fail "index.json: $(cat pics/index.json)"
import json, sys
drawn = {e["file"]: e["drawn"] for e in json.load(open(sys.argv[1]))}
assert drawn["ice.ans"] == {"ice": True, "font_width": 8, "aspect": "square"}, drawn
assert drawn["nine.ans"] == {"ice": False, "font_width": 9, "aspect": "square"}, drawn
assert drawn["legacy.ans"] == {"ice": False, "font_width": 8, "aspect": "dos"}, drawn
assert drawn["none.ans"] == {"ice": False, "font_width": 8, "aspect": "square"}, drawn
PY
"$R" --out-dir dumps --dump --ice=on --info ice.ans > /dev/null || fail "--out-dir --dump: $?"
grep -qF '"drawn":{"ice":true}' dumps/index.json || fail "index.json of --dump: $(cat dumps/index.json)"

# Bad values and places: one line, status 2.
for c in "--ice=maybe ice.ans|--ice is auto, on or off, not maybe" \
         "--png x.png --aspect wide ice.ans|--aspect is auto, square or dos, not wide" \
         "--png x.png --font-width 7 ice.ans|--font-width is auto, 8 or 9, not 7" \
         "--text --aspect dos ice.ans|--aspect goes with --png" \
         "--png x.png --ice --tall ice.ans|--ice needs a choice of iCE colours (auto, on or off), not the option --tall" \
         "--info --ice=on ice.ans|--info prints records and draws nothing, unless with --out-dir"; do
  IFS='|' read -r args want <<<"$c"
  # shellcheck disable=SC2086
  "$R" $args > out 2> err; rc=$?
  [ "$rc" = 2 ] || fail "$args: exit $rc, want 2"
  [ "$(cat err)" = "am-render: $want; try --help" ] || fail "$args: '$(cat err)'"
done
echo "PASS"
