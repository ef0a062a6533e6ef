#!/usr/bin/env python3
"""Pictures of the compiled stored screens, for looking at the art after an edit.

    python3 preview.py BUILD_DIR/amview/art/stored_art.cpp OUT_DIR [SCALE]

Writes one PNG per stored image (as puttext shows it), HelpShown.png (the help image as
the decoder draws it, one row lower) and ConfigShown.png (the configuration stream drawn
from row 2 on a blank screen): 8 x 16 pixels a cell, times SCALE, in the VGA palette
with the console font of the Debian package console-data.
"""

import gzip
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pc_screen import COLS, GLYPH_ROWS, ROWS, write_png  # noqa: E402

FONT = "/usr/share/consolefonts/default8x16.psf.gz"
PSF1_HEADER = 4


def stream_codes():
    """The stream's byte codes, read from their one home, amview/screen_stream_codes.h."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screen_stream_codes.h")
    return {m.group(1): int(m.group(2))
            for m in re.finditer(r"constexpr uint8_t (k\w+Code) = (\d+);", open(header).read())}


def decode_stream(stream, start_x, start_y, cells):
    """The run-length stream decoder, as screen_art.cpp has it."""
    codes = stream_codes()
    attr, x, y, row_y, i = 0, start_x, start_y, start_y, 0

    def put(ch):
        nonlocal x, y
        if 1 <= x <= COLS and 1 <= y <= ROWS:
            cells[((y - 1) * COLS + x - 1) * 2:((y - 1) * COLS + x) * 2] = bytes((ch, attr))
        x += 1
        if x > COLS:
            x, y = 1, y + 1

    while i < len(stream):
        code = stream[i]
        i += 1
        if code <= codes["kLastForegroundCode"]:
            attr = (attr & 0xF0) | code
        elif code <= codes["kLastBackgroundCode"]:
            attr = (attr & 0x0F) | ((code - codes["kFirstBackgroundCode"]) << 4)
        elif code == codes["kRowCode"]:
            row_y += 1
            x, y = start_x, row_y
        elif code == codes["kBlankRunCode"]:
            for _ in range(stream[i] + 1):
                put(32)
            i += 1
        elif code == codes["kCharRunCode"]:
            for _ in range(stream[i] + 1):
                put(stream[i + 1])
            i += 2
        else:
            put(code)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    source, out_dir = sys.argv[1], sys.argv[2]
    scale = int(sys.argv[3]) if len(sys.argv) == 4 else 1
    if not os.path.exists(FONT):
        sys.exit(f"preview: no font at {FONT} (install the Debian package console-data)")
    font = gzip.open(FONT).read()[PSF1_HEADER:PSF1_HEADER + 256 * GLYPH_ROWS]
    text = open(source).read()
    arrays = {m.group(1): bytes(int(v) for v in m.group(2).replace(",", " ").split())
              for m in re.finditer(r"const uint8_t (\w+)\[[^\]]*\] = \{([^}]*)\}", text)}
    os.makedirs(out_dir, exist_ok=True)
    for name, data in arrays.items():
        if len(data) == COLS * ROWS * 2:
            write_png(os.path.join(out_dir, name + ".png"), data, font, scale)
    for name, array in (("HelpShown", "HelpImage"), ("ConfigShown", "ConfigScreenStream")):
        cells = bytearray(b" \x07" * (COLS * ROWS))
        decode_stream(arrays[array], 1, 2, cells)
        write_png(os.path.join(out_dir, name + ".png"), cells, font, scale)


if __name__ == "__main__":
    main()
