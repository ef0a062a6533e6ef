#!/usr/bin/env python3
"""Writes the bundled sample art (art/*.ANS): original pieces drawn by code.

Every colour change is written in a shape the viewer's own renderer knows
(ESC[d;ff;bbm, ESC[dd;bbm), positions as ESC[r;cH. Run from the top of the tree:
    scripts/make_sample_art.py [OUTPUT_DIR]
"""
import math
import os
import random
import sys

import pc_screen
from pc_screen import (BLACK, BLUE, BROWN, COLS, CYAN, DARK_GREY, GREEN, LIGHT_BLUE,
                       LIGHT_CYAN, LIGHT_GREEN, LIGHT_MAGENTA, LIGHT_RED, MAGENTA, RED, WHITE,
                       YELLOW)
from pc_screen import LIGHT_GREY as GREY

ESC = b"\x1b["
CRLF = b"\r\n"
SCREEN_ROWS = 24  # the viewer's marquee takes row 25

FULL, LOWER, UPPER, LEFT, RIGHT = 0xDB, 0xDC, 0xDF, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
SHADES = [ord(" "), LIGHT, MEDIUM, DARK, FULL]
DOT, SMALL_DOT, SQUARE = 0xFA, 0xF9, 0xFE


def sgr(fg, bg, blink=False):
    """The colour sequence for foreground fg (0-15) on background bg (0-7)."""
    attribute = 5 if blink else (1 if fg >= 8 else 0)
    return pc_screen.sgr(attribute, pc_screen.foreground_code(fg), pc_screen.background_code(bg))


class Canvas(pc_screen.Canvas):
    """A grid of cells (character, foreground, background, blink), 0-based."""

    def __init__(self, rows, fg=GREY, bg=BLACK):
        super().__init__(rows, blank=(ord(" "), fg, bg, False), origin=0)

    def put(self, x, y, ch, fg, bg=None, blink=False):
        if self.inside(x, y):
            if bg is None:
                bg = self.get(x, y)[2]
            self.set(x, y, (ch if isinstance(ch, int) else ord(ch), fg, bg, blink))

    def text(self, x, y, s, fg, bg=None):
        for i, c in enumerate(s):
            self.put(x + i, y, c, fg, bg)

    def encode(self, wrap_rows=True):
        """The bytes of the piece. wrap_rows: full 80-cell rows run on by the console's
        wrap, the last row 79 cells and a CR LF (so nothing scrolls on a 25-row screen);
        else every row is 79 cells with CR LF (a piece that scrolls)."""
        out = bytearray()
        last = None
        for y, row in enumerate(self.cells):
            final = y == self.rows - 1
            width = COLS - 1 if (final or not wrap_rows) else COLS
            for ch, fg, bg, blink in row[:width]:
                if (fg, bg, blink) != last:
                    out += sgr(fg, bg, blink)
                    last = (fg, bg, blink)
                out.append(ch)
            if final or not wrap_rows:
                out += ESC + b"0m" + CRLF
                last = None
        return bytes(out)


def stars(c, rng, count, rows, glyphs, colours):
    """Puts `count` stars at random in the top `rows` rows, each a random glyph and colour."""
    for _ in range(count):
        c.put(rng.randrange(COLS), rng.randrange(rows), rng.choice(glyphs), rng.choice(colours))


def sunset():
    c = Canvas(SCREEN_ROWS)
    sky = [(BLUE, BLACK), (BLUE, BLUE), (MAGENTA, BLUE), (MAGENTA, MAGENTA), (RED, MAGENTA),
           (RED, RED), (BROWN, RED), (BROWN, BROWN)]
    horizon = 14
    for y in range(horizon):
        band = y * len(sky) / horizon
        fg, bg = sky[int(band)]
        for x in range(COLS):
            level = int((band % 1) * 4 + ((x * 7 + y * 3) % 5) / 5)
            c.put(x, y, SHADES[min(level, 3)], fg, bg)
    for y in range(horizon):
        for x in range(COLS):
            d = math.hypot((x - 40) / 2.0, y - 11)
            if d < 6:
                c.put(x, y, FULL if d < 5 else DARK, YELLOW, BROWN)
    for y in range(horizon, SCREEN_ROWS):
        for x in range(COLS):
            wave = math.sin(x / 3.0 + y * 1.7) > 0.6
            c.put(x, y, MEDIUM if wave else LIGHT, BLUE if y > 18 else LIGHT_BLUE, BLUE if y > 18 else CYAN)
        spread = 8 - (y - horizon) // 2
        for x in range(40 - spread * 2, 40 + spread * 2):
            if (x + y) % 3 == 0:
                c.put(x, y, UPPER, YELLOW)
    c.text(62, 23, " sunset / am kit ", DARK_GREY, BLACK)
    return c.encode()


def city():
    rng = random.Random(7)
    c = Canvas(SCREEN_ROWS)
    stars(c, rng, 70, 12, [DOT, SMALL_DOT, ord("+")], [DARK_GREY, GREY, WHITE])
    for y in range(1, 6):
        for x in range(62, 74):
            d = math.hypot((x - 68) / 2.0, y - 3)
            if d < 2.6:
                c.put(x, y, FULL if d < 2.0 else MEDIUM, YELLOW if x < 69 else WHITE)
    x = 0
    while x < COLS:
        width = rng.randrange(5, 11)
        top = rng.randrange(6, 16)
        shade = rng.choice([DARK_GREY, BLUE, DARK_GREY])
        for bx in range(x, min(x + width, COLS)):
            c.put(bx, top, LOWER, shade)
            for by in range(top + 1, 22):
                edge = bx == x or bx == x + width - 1
                window = not edge and (bx - x) % 2 == 1 and (by - top) % 2 == 0
                if window:
                    lit = rng.random() < 0.4
                    c.put(bx, by, SQUARE, YELLOW if lit else BLACK, BLACK)
                else:
                    c.put(bx, by, DARK if edge else FULL, shade, BLACK)
        x += width + rng.randrange(0, 2)
    for bx in range(COLS):
        c.put(bx, 22, FULL, DARK_GREY)
        c.put(bx, 23, MEDIUM if bx % 6 else FULL, GREY if bx % 12 < 6 else DARK_GREY, BLACK)
    c.text(2, 0, "midnight city", LIGHT_CYAN, BLACK)
    return c.encode()


def waves():
    c = Canvas(SCREEN_ROWS)
    colours = [(BLUE, BLACK), (LIGHT_BLUE, BLUE), (CYAN, BLUE), (LIGHT_CYAN, CYAN), (WHITE, CYAN)]
    for y in range(SCREEN_ROWS):
        for x in range(COLS):
            v = math.sin(x / 6.0 + math.sin(y / 4.0) * 2) + math.sin(y / 2.5 - x / 15.0)
            v = (v + 2) / 4.0  # 0..1
            band = min(int(v * len(colours)), len(colours) - 1)
            fg, bg = colours[band]
            c.put(x, y, SHADES[1 + int((v * len(colours)) % 1 * 3)], fg, bg)
    c.text(33, 11, "  tide tables  ", WHITE, BLUE)
    return c.encode()


def plasma():
    c = Canvas(SCREEN_ROWS)
    ramp = [(BLACK, BLACK), (RED, BLACK), (RED, RED), (LIGHT_RED, RED), (YELLOW, RED),
            (YELLOW, BROWN), (WHITE, BROWN), (YELLOW, BROWN), (LIGHT_RED, RED), (RED, RED),
            (MAGENTA, RED), (MAGENTA, MAGENTA), (LIGHT_MAGENTA, MAGENTA), (BLUE, MAGENTA)]
    for y in range(SCREEN_ROWS):
        for x in range(COLS):
            v = (math.sin(x / 8.0) + math.sin(y / 5.0) + math.sin((x + y) / 11.0)
                 + math.sin(math.hypot(x - 40, (y - 12) * 2) / 6.0))
            t = (v + 4) / 8.0 * len(ramp)
            fg, bg = ramp[int(t) % len(ramp)]
            c.put(x, y, SHADES[1 + int((t % 1) * 3)], fg, bg)
    return c.encode()


def tower():
    """A tall piece: sixty rows that scroll past, from the sky to the ground."""
    rows = 64
    c = Canvas(rows)
    rng = random.Random(3)
    for y in range(rows):
        for x in range(COLS):
            if y < 40 and rng.random() < 0.02:
                c.put(x, y, DOT, WHITE if rng.random() < 0.3 else DARK_GREY)
    c.text(30, 1, "the lighthouse, top to bottom", LIGHT_CYAN, BLACK)
    for y in range(4, 9):  # the lamp and its beams
        for x in range(COLS):
            reach = abs(x - 40) - 4  # the beams widen away from the lamp
            if reach > 0 and abs(y - 6) <= reach / 12.0:
                c.put(x, y, LIGHT, YELLOW)
    for y in range(4, 9):
        for x in range(37, 44):
            c.put(x, y, FULL, YELLOW if 4 < y < 8 else RED, BLACK)
    for y in range(9, 56):
        half = 3 + (y - 9) // 8
        for x in range(40 - half, 40 + half + 1):
            stripe = ((y - 9) // 6) % 2 == 0
            edge = x in (40 - half, 40 + half)
            c.put(x, y, DARK if edge else FULL, RED if stripe else WHITE, BLACK)
        if y % 10 == 0:
            c.put(40, y, SQUARE, YELLOW, BLACK)
    for y in range(56, rows):
        for x in range(COLS):
            if y < 59:
                c.put(x, y, DARK if abs(x - 40) < 16 else MEDIUM, DARK_GREY, BLACK)  # the rock
            else:
                wave = math.sin(x / 4.0 + y) > 0
                c.put(x, y, MEDIUM if wave else LIGHT, LIGHT_BLUE, BLUE)
    for i, line in enumerate(["row after row scrolls up:", "the viewer keeps drawing",
                              "at the bottom of the screen."]):
        c.text(4, 20 + i * 12, line, GREY, BLACK)
    return c.encode(wrap_rows=False)


def cursor_moves():
    """Drawn by moving the cursor: absolute positions, relative moves, save and restore."""
    out = bytearray()
    out += sgr(LIGHT_BLUE, BLACK) + ESC + b"2J"
    top, left, bottom, right = 3, 10, 20, 70
    out += ESC + b"%d;%dH" % (top, left) + b"\xc9" + b"\xcd" * (right - left - 1) + b"\xbb"
    for y in range(top + 1, bottom):
        out += ESC + b"%d;%dH\xba" % (y, left) + ESC + b"%d;%dH\xba" % (y, right)
    out += ESC + b"%d;%dH" % (bottom, left) + b"\xc8" + b"\xcd" * (right - left - 1) + b"\xbc"
    out += ESC + b"5;14H" + sgr(WHITE, BLACK) + b"positions: ESC[row;colH"
    out += ESC + b"s"  # remember where the first line ends
    out += ESC + b"8;14H" + sgr(LIGHT_GREEN, BLACK) + b"moves: "
    for n in range(1, 8):
        out += sgr(8 + n, BLACK) + b"\xfe" + ESC + b"%dC" % n
    out += ESC + b"11;14H" + sgr(LIGHT_MAGENTA, BLACK) + b"down"
    for _ in range(4):
        out += ESC + b"B" + ESC + b"D" + b"\x19"
    out += ESC + b"11;30H" + sgr(LIGHT_CYAN, BLACK) + b"up"
    for _ in range(4):
        out += ESC + b"B" + ESC + b"D" + b"\x18"
    out += ESC + b"u" + sgr(YELLOW, BLACK) + b" <- back by ESC[u"
    out += ESC + b"18;40H" + sgr(DARK_GREY, BLACK) + b"cursor ballet / am kit"
    out += ESC + b"22;1H" + ESC + b"0m" + CRLF
    return bytes(out)


def blink():
    rng = random.Random(11)
    c = Canvas(SCREEN_ROWS)
    for _ in range(90):
        x, y = rng.randrange(COLS), rng.randrange(SCREEN_ROWS - 4)
        twinkle = rng.random() < 0.35
        c.put(x, y, rng.choice([ord("*"), DOT, ord("+"), 0x0F]),
              rng.choice([WHITE, YELLOW, LIGHT_CYAN]) if not twinkle else rng.choice([GREY, CYAN, BROWN]),
              BLACK, blink=twinkle)
    for x in range(COLS):
        h = int(2 + 1.5 * math.sin(x / 7.0) + math.sin(x / 3.0))
        for y in range(SCREEN_ROWS - h, SCREEN_ROWS):
            c.put(x, y, FULL if y > SCREEN_ROWS - h else LOWER, GREEN, BLACK)
    c.text(28, 9, "  the stars are blinking  ", WHITE, BLUE)
    for i, ch in enumerate("blink"):
        c.put(36 + i * 2, 11, ch, BROWN, BLACK, blink=True)
    return c.encode()


def lf_only():
    """LF without CR: the viewer writes it as a plain line feed, so the text steps right."""
    lines = ["This file ends its lines with LF alone,", "as a Unix editor would save it.",
             "The viewer only counts CR as a line end,", "so each LF just moves one row down",
             "and the text walks down the stairs.", "", "  (the whole file is one DOS line)"]
    out = bytearray(sgr(LIGHT_GREEN, BLACK))
    for line in lines:
        out += line.encode("ascii") + b"\n"
    return bytes(out)


def sauce_record(title, author, group, rows, size, flags=0):
    """A SAUCE record of character art; `flags`: bit 0 iCE colours, bits 1-2 the letter
    spacing (1: 8 pixels, 2: 9), bits 3-4 the aspect (1: legacy, 2: square)."""
    def field(s, n):
        return s.encode("ascii")[:n].ljust(n, b" ")
    rec = b"SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) + b"20240101"
    rec += size.to_bytes(4, "little") + bytes([1, 1]) + (80).to_bytes(2, "little")
    rec += rows.to_bytes(2, "little") + bytes(4) + bytes([0, flags]) + field("IBM VGA", 22).replace(b" ", b"\0")
    assert len(rec) == 128
    return rec


def with_sauce():
    c = Canvas(12)
    for x in range(COLS - 1):
        c.put(x, 0, UPPER, CYAN)
        c.put(x, 11, LOWER, CYAN)
    c.text(6, 3, "This piece carries a SAUCE record behind a Ctrl-Z.", WHITE, BLACK)
    c.text(6, 5, "The viewer stops at the Ctrl-Z: the record is never drawn.", GREY, BLACK)
    c.text(6, 7, "(title, author and group are in it; look with a hex viewer)", DARK_GREY, BLACK)
    body = c.encode(wrap_rows=False)
    return body + b"\x1a" + sauce_record("Behind the Ctrl-Z", "am kit", "AZURE MONOLiTH", 12, len(body))


def colours():
    c = Canvas(SCREEN_ROWS)
    c.text(20, 1, "the sixteen colours on eight backgrounds", WHITE, BLACK)
    for bg in range(8):
        for fg in range(16):
            x, y = 4 + fg * 4, 4 + bg * 2
            c.text(x, y, " %X%d " % (fg, bg), fg, bg)
            c.text(x, y + 1, "\xdb\xb2\xb1\xb0", fg, bg)
    c.text(4, 21, "foreground hex digit, background digit; bright colours are 8-F", DARK_GREY, BLACK)
    return c.encode()


FONT = {  # 5 x 5 block letters
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"],
    "K": ["#  # ", "# #  ", "##   ", "# #  ", "#  # "],
    "I": ["###", " # ", " # ", " # ", "###"],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  "],
}


def logo():
    c = Canvas(SCREEN_ROWS)
    word = "AM KIT"
    x = 8
    for letter in word:
        if letter == " ":
            x += 6
            continue
        glyph = FONT[letter]
        for gy, line in enumerate(glyph):
            for gx, px in enumerate(line):
                if px != "#":
                    continue
                for dy in range(2):
                    for dx in range(2):
                        y = 5 + gy * 2 + dy
                        fg = [LIGHT_CYAN, LIGHT_CYAN, CYAN, CYAN, LIGHT_BLUE, BLUE][min(gy + dy, 5)]
                        c.put(x + gx * 2 + dx, y, FULL if dy == 0 else DARK, fg, BLACK)
                if gx == len(line) - 1 or line[gx + 1] != "#":  # a shadow on the right
                    c.put(x + gx * 2 + 2, 5 + gy * 2 + 1, LOWER, DARK_GREY, BLACK)
        x += len(glyph[0]) * 2 + 3
    for xx in range(4, 76):
        c.put(xx, 3, LOWER, BLUE)
        c.put(xx, 17, UPPER, BLUE)
    c.text(24, 19, "A z u r e   M o n o l i t h   k i t", CYAN, BLACK)
    c.text(30, 21, "sample art for amview", DARK_GREY, BLACK)
    return c.encode()


def maze():
    rng = random.Random(5)
    w, h = 19, 5  # cells; each cell is 4 x 4 screen cells (3 x 2 room plus walls)
    visited = [[False] * w for _ in range(h)]
    right_open = [[False] * w for _ in range(h)]
    down_open = [[False] * w for _ in range(h)]
    stack = [(0, 0)]
    visited[0][0] = True
    while stack:
        cx, cy = stack[-1]
        nexts = [(cx + dx, cy + dy, dx, dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                 if 0 <= cx + dx < w and 0 <= cy + dy < h and not visited[cy + dy][cx + dx]]
        if not nexts:
            stack.pop()
            continue
        nx, ny, dx, dy = rng.choice(nexts)
        if dx == 1: right_open[cy][cx] = True
        if dx == -1: right_open[ny][nx] = True
        if dy == 1: down_open[cy][cx] = True
        if dy == -1: down_open[ny][nx] = True
        visited[ny][nx] = True
        stack.append((nx, ny))
    c = Canvas(SCREEN_ROWS)
    ox, oy = 2, 1
    wall = (LIGHT_GREEN, BLACK)
    for cy in range(h + 1):
        for x in range(w * 4 + 1):
            c.put(ox + x, oy + cy * 4, 0xC4, *wall)
    for cx in range(w + 1):
        for y in range(h * 4 + 1):
            c.put(ox + cx * 4, oy + y, 0xB3, *wall)
    for cy in range(h + 1):
        for cx in range(w + 1):
            c.put(ox + cx * 4, oy + cy * 4, 0xC5, *wall)
    for cy in range(h):
        for cx in range(w):
            if right_open[cy][cx]:
                for y in range(1, 4):
                    c.put(ox + cx * 4 + 4, oy + cy * 4 + y, " ", *wall)
            if down_open[cy][cx]:
                for x in range(1, 4):
                    c.put(ox + cx * 4 + x, oy + cy * 4 + 4, " ", *wall)
    c.put(ox + 2, oy + 2, 0x02, YELLOW, BLACK)
    c.put(ox + (w - 1) * 4 + 2, oy + (h - 1) * 4 + 2, 0x03, LIGHT_RED, BLACK)
    c.text(30, 22, "find the way to the heart", DARK_GREY, BLACK)
    return c.encode()


def space():
    rng = random.Random(9)
    c = Canvas(SCREEN_ROWS)
    stars(c, rng, 120, SCREEN_ROWS, [DOT, SMALL_DOT], [DARK_GREY, GREY, WHITE, LIGHT_BLUE])
    cx, cy, r = 46, 11, 7.0
    for y in range(SCREEN_ROWS):
        for x in range(COLS):
            dx, dy = (x - cx) / 2.0, y - cy
            tilt = dy - dx * 0.3
            ring = 9.5 < math.hypot(dx, tilt * 4) < 13.5  # a tilted ellipse round the planet
            if math.hypot(dx, dy) < r and not (ring and tilt > 0):
                light = (-dx - dy) / r  # lit from the upper left
                level = max(0, min(3, int((light + 1) * 2)))
                c.put(x, y, SHADES[1 + level], [RED, BROWN, LIGHT_RED, YELLOW][level],
                      RED if level else BLACK)
            elif ring:
                c.put(x, y, DARK if tilt > 0 else LIGHT, GREY, BLACK)
    c.text(4, 21, "far out", LIGHT_MAGENTA, BLACK)
    return c.encode()


PIECES = {
    "SUNSET.ANS": sunset, "CITY.ANS": city, "WAVES.ANS": waves, "PLASMA.ANS": plasma,
    "TOWER.ANS": tower, "CURSOR.ANS": cursor_moves, "BLINK.ANS": blink, "UNIXLF.ANS": lf_only,
    "SAUCE.ANS": with_sauce, "COLOURS.ANS": colours, "AMKIT.ANS": logo, "MAZE.ANS": maze,
    "SPACE.ANS": space,
}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "art"
    os.makedirs(out_dir, exist_ok=True)
    for name, draw in PIECES.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(draw())


if __name__ == "__main__":
    main()
