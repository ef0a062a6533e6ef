#!/usr/bin/env python3
"""Writes the first versions of the viewer's stored screens as .ans files.

The .ans files are the sources the build reads; this script only saves drawing the block
letters and box lines cell by cell. Run it again (python3 make_art.py [OUT_DIR]) only to
start over from these drawings: it overwrites presents.ans, title.ans, browser.ans,
help.ans and saver.ans. An .ans file edited by hand (or in an ANSI editor) needs no script.

Each file is drawn by the console's ANSI.SYS interpreter on an 80 x 25 screen: it fills the
screen with its most common blank (ESC[2J), then writes every row up to its last other
cell, ending a row with CR LF unless the row reaches column 80 (the interpreter then moves
on by itself). Nothing is written into the last cell of row 25, so the screen never
scrolls.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import pc_screen  # noqa: E402
from pc_screen import (BLACK, BLUE, COLS, CYAN, DARK_GREY, LIGHT_BLUE, LIGHT_CYAN,  # noqa: E402
                       LIGHT_GREY, LIGHT_MAGENTA, LIGHT_RED, MAGENTA, RED, ROWS, WHITE)
from pc_screen import attribute as attr  # noqa: E402

WHITE_ON_BLACK = attr(WHITE)
FULL = "█"
EDGES = "▀▄▌▐"


class Canvas(pc_screen.Canvas):
    """80 x 25 cells of (code page 437 byte, attribute), 1-based like gotoxy."""

    def __init__(self, blank_attr=WHITE_ON_BLACK):
        super().__init__(blank=(32, blank_attr))

    def put(self, x, y, text, a):
        for i, ch in enumerate(text):
            self.set(x + i, y, (ch.encode("cp437")[0], a))

    def put_colours(self, x, y, text, colours):
        """Writes text with one attribute per character."""
        for i, (ch, a) in enumerate(zip(text, colours)):
            self.put(x + i, y, ch, a)


def block_letters(canvas, x, y, rows, interior, edge):
    """Draws block letters given as strings of █ (the shaded body), ▀ ▄ ▌ ▐ (edges on black)
    and blanks. interior(col, row, rows) and edge(col, row, glyph) give the (glyph,
    attribute) of each cell; col and row count from 0 within the drawing."""
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch == FULL:
                glyph, a = interior(c, r, rows)
            elif ch in EDGES:
                glyph, a = edge(c, r, ch)
            else:
                continue
            canvas.put(x + c, y + r, glyph, a)


# ---- The presents screen -------------------------------------------------------------

# The tall logo is drawn at half-cell width: lit(hx, row) says whether the left (hx even)
# or right (hx odd) half of a cell is part of the letter. Its top row shows only lower
# halves and its bottom row only upper halves, which rounds the letters off.
LOGO_ROWS = 17


def logo_a(hx, r):
    """A, 19 cells wide: sides that lean in by half a cell every two rows, strokes five
    cells thick under a solid top with rounded corners, the crossbar on rows 9 and 10."""
    left = 8 - r // 2 + (2 if r == 0 else 0)
    right = 38 - left
    if not left <= hx < right:
        return False
    inner_left, inner_right = left + 10, right - 10  # the top row is solid anyway
    in_counter = inner_left <= hx < inner_right and r >= 3
    return not in_counter or r in (9, 10)


def logo_m(hx, r):
    """M, 18 cells wide: upright stems five cells thick, and two diagonal strokes as thick
    that leave them at the top and meet in the middle."""
    if hx < 10 or hx >= 26:
        return True
    step = (3 * r) // 2  # the diagonals move a cell and a half every two rows
    if hx < 18:
        return step <= hx < step + 10
    return 36 - step - 10 <= hx < 36 - step


def logo_rows(lit, half_width):
    rows = []
    for r in range(LOGO_ROWS):
        line = ""
        for c in range(half_width // 2):
            left, right = lit(2 * c, r), lit(2 * c + 1, r)
            if not (left or right):
                line += " "
            elif r == 0:
                line += "▄"
            elif r == LOGO_ROWS - 1:
                line += "▀"
            elif left and right:
                line += FULL
            else:
                line += "▌" if left else "▐"
        rows.append(line)
    return rows


LOGO_A = logo_rows(logo_a, 38)
LOGO_M = logo_rows(logo_m, 36)

# The body's shades from the top down: light cyan over cyan to light blue.
PRESENTS_RAMP = [
    ("▓", LIGHT_CYAN), ("▒", LIGHT_CYAN), ("░", LIGHT_CYAN), (" ", LIGHT_CYAN),
    ("░", LIGHT_BLUE), ("▒", LIGHT_BLUE), ("▓", LIGHT_BLUE),
]
PRESENTS_EDGE = [LIGHT_CYAN, LIGHT_CYAN, CYAN, CYAN, CYAN, LIGHT_BLUE, LIGHT_BLUE]


def presents_level(r):
    return min(len(PRESENTS_RAMP) - 1, (r * len(PRESENTS_RAMP)) // LOGO_ROWS)


def presents_interior(c, r, rows):
    """The row's shade, one step lighter on a stroke's left side and one darker on its
    right, which gives the strokes a rounded look."""
    level = presents_level(r)
    line = rows[r]
    if c == 0 or line[c - 1] != FULL:
        level -= 1
    elif c + 1 == len(line) or line[c + 1] != FULL:
        level += 1
    glyph, fg = PRESENTS_RAMP[max(0, min(len(PRESENTS_RAMP) - 1, level))]
    return glyph, attr(fg, CYAN)


def presents_edge(c, r, glyph):
    """Edges in the colour that shows most in the body beside them."""
    fg = PRESENTS_EDGE[presents_level(r)]
    return glyph, attr(fg)


def presents():
    cv = Canvas()
    block_letters(cv, 18, 2, LOGO_A, presents_interior, presents_edge)
    block_letters(cv, 38, 2, LOGO_M, presents_interior, presents_edge)
    cv.put(37, 2, "·", attr(DARK_GREY))
    cv.put(37, 18, "·", attr(DARK_GREY))
    name = "A z u r e   M o n o l i t h"
    shades = [LIGHT_CYAN, LIGHT_BLUE, CYAN]
    colours, k = [], 0
    for ch in name:
        colours.append(attr(shades[k % 3]))
        if ch != " ":
            k += 1
    cv.put_colours(22, 20, name, colours)
    cv.put(31, 22, "presents.....", attr(WHITE))
    return cv


# ---- The title screen ----------------------------------------------------------------

TITLE_AM = [
    "▄███████▄ ██▄   ▄██",
    "██     ██ ███▄ ▄███",
    "█████████ ██▀███▀██",
    "██     ██ ██  ▀  ██",
    "██     ██ ██     ██",
]

# ANSI VIEWER, columns 1-78: each letter on its own, joined below.
BIG = {
    "A": ["▄██████▄", "██    ██", "████████", "██    ██", "██    ██"],
    "N": ["███▄  ██", "██▀█▄ ██", "██ ▀█▄██", "██  ▀███", "██    ██"],
    "S": ["▄██████▀", "██      ", "▀██████▄", "      ██", "▄██████▀"],
    "I": ["██", "██", "██", "██", "██"],
    "V": ["██    ██", "██    ██", "▀█▄  ▄█▀", " ▀█▄▄█▀ ", "  ▀██▀  "],
    "E": ["▄█████", "██    ", "█████ ", "██    ", "▀█████"],
    "W": ["██      ██", "██      ██", "██  ██  ██", "██▄████▄██", "▀██▀  ▀██▀"],
    "R": ["███████▄", "██    ██", "███████▀", "██  ▀█▄ ", "██    ██"],
}
LETTER_GAP, WORD_GAP = 1, 4


def big_word_rows(text):
    rows = [""] * 5
    for i, ch in enumerate(text):
        if ch == " ":
            rows = [r + " " * WORD_GAP for r in rows]
            continue
        gap = " " * LETTER_GAP if i + 1 < len(text) and text[i + 1] != " " else ""
        rows = [r + part + gap for r, part in zip(rows, BIG[ch])]
    return rows


# Five rows of body: light cyan shades fading into plain cyan, then a dark grey one.
TITLE_RAMP = [("▓", LIGHT_CYAN), ("▒", LIGHT_CYAN), ("░", LIGHT_CYAN), (" ", LIGHT_CYAN), ("░", DARK_GREY)]


def title_interior(c, r, rows):
    glyph, fg = TITLE_RAMP[r]
    return glyph, attr(fg, CYAN)


def title_edge(c, r, glyph):
    return glyph, attr(LIGHT_CYAN if r < 2 else CYAN)


def cyan_words(text):
    """Light cyan for the first character of each word and for digits, cyan for the rest."""
    out = []
    for i, ch in enumerate(text):
        first = i == 0 or text[i - 1] == " "
        out.append(attr(LIGHT_CYAN if first or ch.isdigit() or ch == "." else CYAN))
    return out


def title():
    cv = Canvas()
    block_letters(cv, 29, 6, TITLE_AM, title_interior, title_edge)
    rows = big_word_rows("ANSI VIEWER")
    assert all(len(r) == 78 for r in rows), [len(r) for r in rows]
    block_letters(cv, 1, 13, rows, title_interior, title_edge)
    for x, y, text in ((33, 19, "Version 1.0"), (33, 20, "Written By"), (36, 21, "ZUK")):
        cv.put_colours(x, y, text, cyan_words(text))
    return cv


# ---- The browser frame ---------------------------------------------------------------

def browser():
    cv = Canvas()
    frame = attr(LIGHT_BLUE, CYAN)
    shadow = attr(BLUE)
    left_bars = (1, 15, 30, 45, 60, 76)
    right_bars = (14, 29, 44, 59, 75)
    cv.put(1, 1, "▀" * 76, frame)
    cv.put(1, 23, "▀" * 76, frame)
    for y in range(2, 23):
        for x in left_bars:
            cv.put(x, y, "▌", frame)
        for x in right_bars:
            cv.put(x, y, "█" if y == 22 else "▐", shadow)
    for start, end in ((2, 13), (16, 28), (31, 43), (46, 58), (61, 74)):
        cv.put(start, 22, "▄" * (end - start + 1), shadow)
    grey, white = attr(LIGHT_GREY), attr(WHITE)
    cv.put(4, 24, "ANSi Viewer Coded by:", grey)
    cv.put(26, 24, "ZUK", white)
    cv.put(31, 24, "ANSis done by:", grey)
    cv.put(46, 24, "Hollow Frost", grey)
    cv.put(59, 24, "/", white)
    cv.put(61, 24, "ZUK", white)
    for x, key, what in ((15, "F1", "HELP!¡!"), (30, "F2", "Scrolling ON/OFF"), (54, "C", "Config")):
        cv.put(x - 1, 25, "▐", attr(DARK_GREY))
        cv.put(x, 25, key, attr(BLACK, LIGHT_GREY))
        cv.put(x + len(key), 25, "▌", attr(WHITE))
        cv.put(x + len(key) + 1, 25, "■", attr(DARK_GREY))
        cv.put(x + len(key) + 3, 25, what, attr(WHITE))
    return cv


# ---- The help box (stored one row higher than it shows) ------------------------------

def help_box():
    magenta_blank = attr(MAGENTA)
    cv = Canvas()
    for x in range(1, COLS + 1):
        cv.put(x, 1, " ", magenta_blank)
    for y in range(1, ROWS + 1):
        for x in (1, 79, 80):
            cv.put(x, y, " ", magenta_blank)
    line = attr(WHITE)
    cv.put(36, 6, "┌──────┐", line)
    cv.put(30, 7, "┌────││ HELP ││────┐", line)
    cv.put(30, 8, "│     └──────┘     │", line)
    cv.put(16, 9, "┌" + "─" * 47 + "┐", line)
    for y in range(10, 16):
        cv.put(16, y, "│", line)
        cv.put(64, y, "│", line)
    cv.put(16, 16, "├" + "─" * 47 + "┤", line)
    cv.put(16, 17, "└───────── ", line)
    cv.put(27, 17, "Press Any Key to Exit Help", attr(MAGENTA))
    cv.put(53, 17, " ──────────┘", line)
    keys = (
        ("Up/Dn/Lf/Rt", "Move Selection Bar"),
        ("PgUp/PgDn", "Goto Previous/Next Page"),
        ("Home/End", "Goto Beginning/End of Listing"),
        ("ENTER", "View Current File"),
        ("C", "Change Configuration"),
        ("ESC", "Exit Program/Exit Help"),
    )
    slash = attr(DARK_GREY)
    for y, (key, text) in enumerate(keys, start=10):
        x = 30 - len(key)
        cv.put_colours(x, y, key, [slash if ch == "/" else attr(LIGHT_MAGENTA) for ch in key])
        cv.put(31, y, "-", attr(WHITE))
        cv.put_colours(33, y, text, [slash if ch == "/" else attr(MAGENTA) for ch in text])
    return cv


# ---- The screen saver's image ----------------------------------------------------------

def saver():
    cv = Canvas()
    first, middle, last = attr(WHITE), attr(LIGHT_MAGENTA), attr(MAGENTA)
    gap = attr(LIGHT_RED)
    x = 26
    for word in ("ANSI", "Orbit", "v0.9ß"):
        colours = [first] + [middle] * (len(word) - 2) + [last]
        colours = [attr(RED) if ch == "." else a for ch, a in zip(word, colours)]
        cv.put_colours(x, 8, word, colours)
        x += len(word)
        if word != "v0.9ß":
            cv.put(x, 8, " ", gap)
        x += 1
    cv.put(x, 8, "Screen Saver", attr(LIGHT_GREY))
    return cv


# ---- Writing .ans ----------------------------------------------------------------------

ESC = b"\x1b"


def sgr(old, new):
    """The shortest plain SGR that turns the interpreter's colours from old into new."""
    if old == new:
        return b""
    parts = []
    lost_bits = (old & 0x88) & ~new
    if lost_bits:
        parts.append(0)
        old = 0x07
    if new & 0x08 and not old & 0x08:
        parts.append(1)
    if new & 0x80 and not old & 0x80:
        parts.append(5)
    if (new & 0x07) != (old & 0x07):
        parts.append(pc_screen.foreground_code(new))
    if (new & 0x70) != (old & 0x70):
        parts.append(pc_screen.background_code(new >> 4))
    return pc_screen.sgr(*parts)


def to_ans(cv):
    corner_char, fill = cv.get(COLS, ROWS)
    assert corner_char == 32, "the last cell must be a blank: writing it would scroll"
    out = bytearray(ESC + b"[0m")
    cur = 0x07
    out += sgr(cur, fill)
    cur = fill
    out += ESC + b"[2J"
    last_row = max((y for y in range(1, ROWS + 1)
                    if any(c != (32, fill) for c in cv.cells[y - 1])), default=0)
    for y in range(1, last_row + 1):
        row = cv.cells[y - 1]
        end = max((x for x in range(1, COLS + 1) if row[x - 1] != (32, fill)), default=0)
        x = 1
        while x <= end:
            if row[x - 1] == (32, fill):
                # Cells that keep the fill are stepped over, short runs in the fill's
                # colours written as blanks.
                run = x
                while run <= end and row[run - 1] == (32, fill):
                    run += 1
                if run - x >= 3 or cur != fill:
                    out += ESC + b"[%dC" % (run - x)
                    x = run
                    continue
            ch, a = row[x - 1]
            out += sgr(cur, a)
            cur = a
            out.append(ch)
            x += 1
        if y < last_row and end < COLS:
            out += b"\r\n"
    out += sgr(cur, 0x07) if cur != 0x07 else b""
    return bytes(out)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, draw in (("presents", presents), ("title", title), ("browser", browser),
                       ("help", help_box), ("saver", saver)):
        with open(os.path.join(out_dir, name + ".ans"), "wb") as f:
            f.write(to_ans(draw()))


if __name__ == "__main__":
    main()
