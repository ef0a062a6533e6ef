#!/usr/bin/env python3
"""Writes a small original piece drawn for iCE colours: the sixteen backgrounds, the eight
bright ones set by the blink bit (ESC[5;..m), with a SAUCE record that says so.

    scripts/make_ice_sample.py OUT.ANS [FLAGS | none]

FLAGS is the record's flags byte (default 1: iCE colours; add 2 or 4 for 8- or 9-pixel
letter spacing, 8 or 16 for legacy or square aspect); `none` writes the piece without a
record. Drawn as DOS drew it, the bright backgrounds blink instead.
"""
import sys

from make_sample_art import (BLACK, BLUE, BROWN, COLS, CYAN, DARK, GREY, LIGHT, LOWER, MEDIUM,
                             UPPER, Canvas, sauce_record)

ROWS = 12
SWATCH = 10  # cells a background's swatch


def piece():
    c = Canvas(ROWS)
    for x in range(COLS - 1):
        c.put(x, 0, UPPER, CYAN)
        c.put(x, ROWS - 1, LOWER, CYAN)
    c.text(3, 2, "  iCE colours  ", BLACK, BROWN)
    for x in range(3, 18):
        c.put(x, 2, c.get(x, 2)[0], BLACK, BROWN, blink=True)  # on yellow: the blink bit
    c.text(21, 2, "the blink bit as the background's intensity", GREY, BLACK)
    for bg in range(16):
        x, y = 1 + (bg % 8) * SWATCH, 4 + (bg // 8) * 2
        fg = GREY if bg in (BLACK, BLUE, BLACK + 8) else BLACK
        label = " back %-2d " % bg
        for i in range(SWATCH - 1):
            ch = ord(label[i]) if i < len(label) else ord(" ")
            for row in (y, y + 1):
                c.put(x + i, row, ch if row == y else LIGHT, fg, bg & 7, blink=bg >= 8)
    for x in range(COLS - 2):
        hue = 1 + (x // 11) % 7
        c.put(x + 1, 9, [LIGHT, MEDIUM, DARK][x % 3], hue, hue, blink=True)
    return c.encode(wrap_rows=False)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    flags = sys.argv[2] if len(sys.argv) == 3 else "1"
    body = piece()
    data = body
    if flags != "none":
        data += b"\x1a" + sauce_record("iCE colours", "am kit", "AZURE MONOLiTH", ROWS,
                                       len(body), int(flags, 0))
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
