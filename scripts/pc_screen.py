"""The PC text screen as the art scripts draw on it: the sixteen colours by name and their
VGA palette, the order of the ANSI colour codes, a grid of cells, SGR sequences and a PNG
writer. Shared by scripts/make_sample_art.py, am-proj/make_screens.py and amview/art's
make_art.py and preview.py; each decides what a cell holds and which SGR shape it writes.
"""

import struct
import zlib

COLS, ROWS = 80, 25

# The PC colour numbers.
(BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHT_GREY,
 DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE) = range(16)

# The ANSI colour codes (30-37, 40-47) run black red green yellow blue magenta cyan white:
# red and blue trade places with the PC order, so one table maps either way.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]

# The VGA's sixteen colours as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def attribute(fg, bg=BLACK):
    """The attribute byte of foreground fg (0-15) on background bg (0-7)."""
    return (bg << 4) | fg


def foreground_code(colour):
    """The SGR code of PC colour `colour` as a foreground (brightness is SGR 1's part)."""
    return 30 + ANSI_OF_PC[colour & 7]


def background_code(colour):
    return 40 + ANSI_OF_PC[colour & 7]


def sgr(*params):
    """ESC [ params m, the parameters decimal and joined by ';'."""
    return b"\x1b[" + b";".join(b"%d" % p for p in params) + b"m"


class Canvas:
    """`rows` rows of `cols` cells, every one `blank` at first. `origin` is the number of
    the first column and row (0, or 1 as gotoxy counts)."""

    def __init__(self, rows=ROWS, blank=(32, LIGHT_GREY), cols=COLS, origin=1):
        self.rows, self.cols, self.origin = rows, cols, origin
        self.cells = [[blank for _ in range(cols)] for _ in range(rows)]

    def inside(self, x, y):
        o = self.origin
        return o <= x < o + self.cols and o <= y < o + self.rows

    def get(self, x, y):
        return self.cells[y - self.origin][x - self.origin]

    def set(self, x, y, cell):
        self.cells[y - self.origin][x - self.origin] = cell


GLYPH_ROWS = 16  # an 8 x 16 font: one byte a glyph row


def write_png(path, cells, font, scale, cols=COLS, rows=ROWS):
    """Writes (character, attribute) cell bytes as an RGB PNG, 8 x 16 pixels a cell times
    `scale`, with the glyphs of `font` (256 glyphs of GLYPH_ROWS bytes); blink shown steady."""
    lines = bytearray()
    for py in range(rows * GLYPH_ROWS * scale):
        y = py // scale
        row, glyph_row = divmod(y, GLYPH_ROWS)
        lines.append(0)  # no filter
        for col in range(cols):
            i = (row * cols + col) * 2
            ch, a = cells[i], cells[i + 1]
            bits = font[ch * GLYPH_ROWS + glyph_row]
            fg, bg = bytes(PALETTE[a & 15]), bytes(PALETTE[(a >> 4) & 7])
            for b in range(8):
                lines += (fg if bits & (0x80 >> b) else bg) * scale

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", cols * 8 * scale, rows * GLYPH_ROWS * scale, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(lines), 9)) + chunk(b"IEND", b""))
