"""Writes the piece the tests of terminal images show, as ANSI art, to standard output:
every foreground on every background, in full and shaded blocks (whose fine patterns show
a picture off by a pixel), letters, the line-drawing codes whose ninth column the VGA
repeats, a double frame, and the printable glyphs. 23 rows, so nothing scrolls and row 25
stays free for the viewer's key-wait marquee; no line is long enough to wrap.
"""

import sys

# The ANSI colour codes run black red green yellow blue magenta cyan white; the PC's
# colour numbers swap red and blue.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def colour(fg, bg):
    """ESC [ d ; ff ; bb m, the one shape of the viewer's colour sequences that sets all
    three: 1 bright or 0 normal, the foreground, the background."""
    return b"\x1b[%d;%d;%dm" % (fg >> 3, 30 + ANSI_OF_PC[fg & 7], 40 + ANSI_OF_PC[bg])


def piece():
    out = [b"\x1b[2J\x1b[H", colour(15, 1), b" Terminal image test piece: 16 colours on 8 ",
           colour(7, 0), b"\r\n"]
    # One row a foreground, one block of 9 cells a background.
    sample = bytes([0xDB, 0xB2, 0xB1, 0xB0]) + b"Ag" + bytes([0xC4, 0xC5, 0xB3])
    for fg in range(16):
        for bg in range(8):
            out += [colour(fg, bg), sample]
        out += [colour(7, 0), b"\r\n"]
    frame = [bytes([0xC9]) + bytes([0xCD]) * 30 + bytes([0xBB]),
             bytes([0xBA]) + b" lines: " + bytes(range(0xC0, 0xD6)) + bytes([0xBA]),
             bytes([0xC8]) + bytes([0xCD]) * 30 + bytes([0xBC])]
    for line in frame:
        out += [colour(14, 4), line, colour(7, 0), b"\r\n"]
    glyphs = bytes(range(32, 127)) + bytes(range(128, 256))
    for start in range(0, len(glyphs), 75):
        out += [colour(11, 0), glyphs[start:start + 75], b"\r\n"]
    out.append(colour(7, 0))
    return b"".join(out)


if __name__ == "__main__":
    sys.stdout.buffer.write(piece())
