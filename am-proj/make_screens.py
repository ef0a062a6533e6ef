#!/usr/bin/env python3
"""Writes the first versions of am-proj's seven screen files.

    python3 make_screens.py [OUT_DIR]

The .ans files are the sources; the program copies them to standard output as they are,
and this script only saves drawing the block letters cell by cell. Running it overwrites
am-main.ans, am-dist.ans, am-art.ans, am-cour.ans, am-music.ans, am-cred.ans and
am-quit.ans with these drawings; a file edited by hand or in an ANSI editor needs no script.

What the program needs of each screen (the drawing rules below keep it):
  - every screen clears the screen first (ESC[2J) and never scrolls it: nothing in the
    last cell of row 25, no line end after row 25;
  - am-dist.ans, am-cour.ans, am-music.ans leave the cursor on row 13, am-art.ans on row 8:
    the forms' questions are written from there;
  - am-main.ans leaves rows 20-25 free from column 33 on, for the prompt on row 24;
  - am-cred.ans leaves the cursor on row 17 and rows 20-21 free from column 1: the credit
    lines go there, behind three tabs;
  - am-quit.ans leaves the cursor above row 23 and row 23 free: the key prompt goes there.
Each file ends with ESC[0m (standard output's colours back to light grey on black for the
program's own writes), a Ctrl-Z and a SAUCE description record, which the program never
shows.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import pc_screen  # noqa: E402
from pc_screen import (BLACK, BLUE, COLS, CYAN, DARK_GREY, LIGHT_BLUE, LIGHT_CYAN,  # noqa: E402
                       LIGHT_GREY, ROWS, WHITE)

FULL, UPPER, LOWER = "█", "▀", "▄"


class Canvas(pc_screen.Canvas):
    """80 x 25 cells of (character, foreground, background), 1-based like gotoxy."""

    def __init__(self):
        super().__init__(blank=(" ", LIGHT_GREY, BLACK))

    def put(self, x, y, text, fg, bg=BLACK):
        for i, ch in enumerate(text):
            assert self.inside(x + i, y), (x + i, y, text)
            self.set(x + i, y, (ch, fg, bg))

    def put_runs(self, x, y, runs):
        """Writes (text, fg) pieces one after another."""
        for text, fg in runs:
            self.put(x, y, text, fg)
            x += len(text)
        return x

    def used(self, x, y):
        ch, _, bg = self.get(x, y)
        return ch != " " or bg != BLACK


def sgr(fg, bg):
    parts = [0]
    if fg >= 8:
        parts.append(1)
    parts.append(pc_screen.foreground_code(fg))
    if bg:
        parts.append(pc_screen.background_code(bg))
    return pc_screen.sgr(*parts).decode("ascii")


def sauce(title, filesize):
    """A SAUCE record (with the Ctrl-Z before it): what an ANSI editor stores behind the art."""
    def field(text, n):
        return text.encode("cp437")[:n].ljust(n, b" ")
    record = (b"SAUCE00" + field(title, 35) + field("ZyrE", 20) + field("AZURE MONOLiTH", 20) +
              b"19950704" + struct.pack("<I", filesize) + bytes([1, 1]) +
              struct.pack("<HHHH", COLS, ROWS, 0, 0) + bytes([0, 0]) + b"\0" * 22)
    assert len(record) == 128
    return b"\x1a" + record


def encode(canvas, cursor, title):
    """The .ans bytes that draw `canvas` on a cleared screen and leave the cursor at
    `cursor` (x, y), or where the drawing ends when it is None."""
    out = "\x1b[0m\x1b[2J"
    attr = (LIGHT_GREY, BLACK)
    last_row = max([y for y in range(1, ROWS + 1) if any(canvas.used(x, y) for x in range(1, COLS + 1))])
    x, y = 1, 1
    for row in range(1, last_row + 1):
        end = max([c for c in range(1, COLS + 1) if canvas.used(c, row)], default=0)
        assert not (row == ROWS and end == COLS), "the last cell would scroll the screen"
        for col in range(1, end + 1):
            ch, fg, bg = canvas.get(col, row)
            if ch == " " and bg == attr[1]:
                out += " "  # a blank shows its background only
                continue
            if (fg, bg) != attr:
                out += sgr(fg, bg)
                attr = (fg, bg)
            out += ch
        if end == COLS:
            x, y = 1, row + 1  # the interpreter moves on by itself
        elif row < ROWS:
            if attr[1] != BLACK:
                out += sgr(LIGHT_GREY, BLACK)
                attr = (LIGHT_GREY, BLACK)
            out += "\r\n"
            x, y = 1, row + 1
        else:
            x, y = end + 1, row
    if cursor is not None and cursor != (x, y):
        if cursor[0] == 1 and x == 1 and y < cursor[1]:
            out += "\r\n" * (cursor[1] - y)
        else:
            out += "\x1b[%d;%dH" % (cursor[1], cursor[0])
    out += "\x1b[0m"
    data = out.encode("cp437")
    return data + sauce(title, len(data))


# ---- Letters -------------------------------------------------------------------------------

# The group's logo, AM, drawn in pixels two to a cell row (7 rows of cells).
LOGO_A = [
    "....########....",
    "..############..",
    ".#####....#####.",
    "#####......#####",
    "#####......#####",
    "#####......#####",
    "################",
    "################",
    "#####......#####",
    "#####......#####",
    "#####......#####",
    "#####......#####",
    "#####......#####",
    "#####......#####",
]
LOGO_M = [
    "#####........#####",
    "######......######",
    "#######....#######",
    "########..########",
    "##################",
    "#####.######.#####",
    "#####..####..#####",
    "#####...##...#####",
    "#####........#####",
    "#####........#####",
    "#####........#####",
    "#####........#####",
    "#####........#####",
    "#####........#####",
]
LOGO_ROWS = 7

# The body of the logo from the top down: light cyan through cyan into blue, in the block
# and shade characters (foreground over background).
LOGO_BODY = [
    (FULL, LIGHT_CYAN, BLACK), ("▓", LIGHT_CYAN, CYAN), ("▒", LIGHT_CYAN, CYAN),
    ("░", LIGHT_CYAN, CYAN), ("▓", CYAN, BLUE), ("▒", CYAN, BLUE), ("░", LIGHT_BLUE, BLUE),
]
LOGO_EDGE = [LIGHT_CYAN, LIGHT_CYAN, CYAN, CYAN, CYAN, LIGHT_BLUE, LIGHT_BLUE]


def draw_pixels(canvas, x, y, pixels, paint):
    """Draws a pixel picture at half-cell height: paint(col, row, glyph) gives the
    (glyph, fg, bg) of a cell whose glyph is FULL, UPPER or LOWER."""
    for r in range((len(pixels) + 1) // 2):
        top = pixels[2 * r]
        bottom = pixels[2 * r + 1] if 2 * r + 1 < len(pixels) else "." * len(top)
        for c in range(len(top)):
            t, b = top[c] == "#", bottom[c] == "#"
            if not (t or b):
                continue
            glyph = FULL if t and b else (UPPER if t else LOWER)
            ch, fg, bg = paint(c, r, glyph)
            canvas.put(x + c, y + r, ch, fg, bg)


def logo_paint(c, r, glyph):
    if glyph == FULL:
        return LOGO_BODY[r]
    return glyph, LOGO_EDGE[r], BLACK


def draw_logo(canvas, x, y):
    """The AM logo, 38 cells wide and 7 rows high, with its dark-grey shadow dots."""
    draw_pixels(canvas, x, y, LOGO_A, logo_paint)
    draw_pixels(canvas, x + 19, y, LOGO_M, logo_paint)
    shadow = [(c + 1, y + r) for r in range(LOGO_ROWS) for c in range(x, x + 37)
              if canvas.used(c, y + r) and not canvas.used(c + 1, y + r)]
    for c, row in shadow:
        canvas.put(c, row, "░", DARK_GREY)


# A 3 x 5 pixel alphabet for the titles (the lower-case i is the group's habit).
SMALL = {
    "A": ["###", "#.#", "###", "#.#", "#.#"],
    "C": ["###", "#..", "#..", "#..", "###"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "i": ["#", ".", "#", "#", "#"],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "O": ["###", "#.#", "#.#", "#.#", "###"],
    "P": ["###", "#.#", "###", "#..", "#.."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "Y": ["#.#", "#.#", "###", ".#.", ".#."],
    "Z": ["###", "..#", ".#.", "#..", "###"],
    " ": ["..", "..", "..", "..", ".."],
}


def word_pixels(text):
    rows = [""] * 5
    for i, ch in enumerate(text):
        glyph = SMALL[ch]
        for r in range(5):
            rows[r] += ("." if i else "") + glyph[r]
    return rows


def word_width(text):
    return len(word_pixels(text)[0])


def draw_word(canvas, x, y, text, shades):
    """A word in the small letters, three cell rows high, one colour per cell row."""
    draw_pixels(canvas, x, y, word_pixels(text), lambda c, r, g: (g, shades[r], BLACK))


TITLE_SHADES = [WHITE, LIGHT_CYAN, CYAN]
NAME_SHADES = [LIGHT_CYAN, LIGHT_BLUE, BLUE]


def rule(canvas, y, label=None, x0=1, x1=COLS - 1):
    """A shaded rule from column x0 to x1, with a label in its middle."""
    width = x1 - x0 + 1
    fade = [("░", BLUE), ("▒", BLUE), ("▓", BLUE)]
    for i in range(width):
        ch, fg = ("▀", BLUE) if 3 <= i < width - 3 else fade[min(i, width - 1 - i)]
        canvas.put(x0 + i, y, ch, fg)
    if label:
        text = " " + label + " "
        start = x0 + (width - len(text)) // 2
        canvas.put(start, y, text, LIGHT_CYAN)
        canvas.put(start, y, " ", BLACK)
        canvas.put(start + len(text) - 1, y, " ", BLACK)


def group_name(canvas, x, y):
    """AZURE MONOLiTH spelled out, its capitals light and its small letters dark."""
    for i, ch in enumerate("A Z U R E   M O N O L i T H"):
        canvas.put(x + i, y, ch, LIGHT_CYAN if ch != "i" else LIGHT_BLUE)


# ---- The screens ----------------------------------------------------------------------------

def header(canvas, top_word, bottom_word, y=2):
    """The logo on the left and two words on the right, the shared head of most screens."""
    draw_logo(canvas, 2, y)
    right = 41
    draw_word(canvas, right, y, top_word, NAME_SHADES if top_word == "AZURE" else TITLE_SHADES)
    draw_word(canvas, right, y + 4, bottom_word, NAME_SHADES if top_word == "AZURE" else TITLE_SHADES)


MENU = [
    ("distro", "apply as a distribution site (your BBS)"),
    ("artist", "apply as an ANSi / ViDEO artist"),
    ("courier", "apply as a courier"),
    ("musician", "apply as a musician (MODS / VOCS / WAVS)"),
    ("credits", "who put this together"),
    ("quit", "back to DOS"),
]


def main_screen():
    cv = Canvas()
    header(cv, "AZURE", "MONOLiTH")
    rule(cv, 10, "membership applications")
    for i, (word, what) in enumerate(MENU):
        y = 12 + i
        x = cv.put_runs(12, y, [(word[0], WHITE), (word[1:], LIGHT_CYAN)])
        x = cv.put_runs(x, y, [(" " + "." * (11 - len(word)) + " ", DARK_GREY)])
        cv.put(x, y, what, LIGHT_GREY)
    rule(cv, 18)
    # Rows 20-25 belong to the prompt from column 33 on.
    cv.put(3, 21, "type a command", CYAN)
    cv.put(3, 22, "and press ENTER", CYAN)
    cv.put_runs(3, 24, [("░▒▓", BLUE), ("▀" * 24, BLUE), ("■", LIGHT_CYAN), (" ", BLACK)])
    cv.put(3, 25, "AM", DARK_GREY)
    return cv


def form_screen(word, line):
    """A form's screen: 12 rows, the cursor left on row 13."""
    cv = Canvas()
    header(cv, word, "APPLiCATiON")
    cv.put(3, 10, line, LIGHT_GREY)
    rule(cv, 11)
    return cv


def artist_screen():
    """The artist form's screen: 7 rows, the cursor left on row 8."""
    cv = Canvas()
    draw_logo(cv, 2, 1)
    draw_word(cv, 41, 1, "ARTiST", TITLE_SHADES)
    draw_word(cv, 41, 5, "APPLiCATiON", TITLE_SHADES)
    cv.put(66, 2, "pixels, blocks", DARK_GREY)
    cv.put(66, 3, "and shades", DARK_GREY)
    return cv


def credits_screen():
    cv = Canvas()
    draw_logo(cv, 2, 2)
    draw_word(cv, 41, 3, "CREDiTS", TITLE_SHADES)
    group_name(cv, 41, 7)
    rule(cv, 10)
    lines = [
        ("am-proj", " is the membership application of"),
        ("", "A Z U R E   M O N O L i T H, an ANSi art group."),
        ("", "Greetings to every artist, coder, courier, musician"),
        ("", "and sysop who keeps the boards glowing."),
    ]
    for y, (bright, rest) in zip([11, 12, 14, 15], lines):
        cv.put_runs(12, y, [(bright, WHITE), (rest, LIGHT_GREY)])
    # Rows 20 and 21 hold the credit lines; the program writes them.
    rule(cv, 23, "press a key")
    return cv


def quit_screen():
    cv = Canvas()
    header(cv, "SEE YA", "LATER")
    rule(cv, 10)
    cv.put(12, 12, "Thanks for looking at", LIGHT_GREY)
    group_name(cv, 34, 12)
    cv.put(12, 14, "Send your .app file to the group and wait for word.", LIGHT_GREY)
    cv.put(12, 16, "Stay with the scene.", CYAN)
    rule(cv, 19)
    return cv


SCREENS = [
    ("am-main.ans", main_screen, None, "AM main menu"),
    ("am-dist.ans", lambda: form_screen("DiSTRO", "Distribution sites carry every AM pack on the day it is out."), (1, 13), "AM distro application"),
    ("am-art.ans", artist_screen, (1, 8), "AM artist application"),
    ("am-cour.ans", lambda: form_screen("COURiER", "Couriers take each new AM pack from board to board."), (1, 13), "AM courier application"),
    ("am-music.ans", lambda: form_screen("MUSiCiAN", "Musicians make the sound of the AM packs and intros."), (1, 13), "AM musician application"),
    ("am-cred.ans", credits_screen, (1, 17), "AM credits"),
    ("am-quit.ans", quit_screen, (1, 21), "AM quit"),
]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, draw, cursor, title in SCREENS:
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(encode(draw(), cursor, title))


if __name__ == "__main__":
    main()
