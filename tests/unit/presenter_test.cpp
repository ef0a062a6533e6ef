#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cp437.h"
#include "presenter.h"
#include "wide_glyphs.h"

using namespace console;

namespace {

// A small terminal that understands exactly what a presenter at 24-bit depth may send,
// with autowrap off and a scroll region; anything else fails the test. It shows whether the bytes really
// produce the screen, whatever shortcuts the presenter takes.
class MiniTerminal {
 public:
  struct Cell {
    std::string glyph = " ";
    int fg = -1, bg = -1;  // 0xRRGGBB, -1 the terminal's default
  };

  MiniTerminal(int cols, int rows) : cols_(cols), rows_(rows), cells_(cols * rows) {}

  void feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      unsigned char c = bytes[i];
      if (c == 0x1b) {
        i = escape(bytes, i);
      } else if (c == '\r') {
        col_ = 1, ++i;
      } else if (c == '\n') {
        if (row_ == bottom_) scroll(1);  // at the region's bottom its lines move up
        else if (row_ < rows_) ++row_;
        ++i;
      } else {
        ASSERT_GE(c, 0x20) << "control byte " << int(c);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Cell& cell = at(row_, col_);
        cell.glyph = bytes.substr(i, len);
        cell.fg = fg_, cell.bg = bg_;
        if (col_ < cols_) ++col_;  // autowrap off: the last column stays
        i += len;
      }
    }
  }

  const Cell& at(int row, int col) const { return cells_[(row - 1) * cols_ + (col - 1)]; }
  bool cursor_visible() const { return cursor_visible_; }
  int row() const { return row_; }
  int col() const { return col_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The glyphs of a row, trailing blanks cut.
  std::string text(int row) const {
    std::string line;
    for (int c = 1; c <= cols_; ++c) line += at(row, c).glyph;
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

 private:
  Cell& at(int row, int col) {
    EXPECT_TRUE(row >= 1 && row <= rows_ && col >= 1 && col <= cols_) << row << "," << col;
    static Cell dummy;
    if (!(row >= 1 && row <= rows_ && col >= 1 && col <= cols_)) return dummy;
    return cells_[(row - 1) * cols_ + (col - 1)];
  }

  // Moves the scroll region's lines up `n` rows (down when negative); new lines are blank
  // in the current background.
  void scroll(int n) {
    std::vector<Cell> moved = cells_;
    for (int r = top_; r <= bottom_; ++r) {
      int from = r + n;
      for (int c = 0; c < cols_; ++c)
        moved[(r - 1) * cols_ + c] = from >= top_ && from <= bottom_
                                         ? cells_[(from - 1) * cols_ + c]
                                         : Cell{" ", -1, bg_};
    }
    cells_ = moved;
  }

  size_t escape(const std::string& b, size_t i) {
    if (b[i + 1] == 'M') {  // reverse index
      if (row_ == top_) scroll(-1);
      else if (row_ > 1) --row_;
      return i + 2;
    }
    EXPECT_EQ(b[i + 1], '[');
    size_t j = i + 2;
    bool priv = b[j] == '?';
    if (priv) ++j;
    std::vector<int> p;
    int v = -1;
    for (; j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';'); ++j) {
      if (b[j] == ';') p.push_back(v), v = -1;
      else v = (v < 0 ? 0 : v * 10) + (b[j] - '0');
    }
    p.push_back(v);
    char final = b[j];
    auto arg = [&](size_t k, int def) { return k < p.size() && p[k] >= 0 ? p[k] : def; };
    if (priv) {
      EXPECT_EQ(arg(0, 0), 25);
      cursor_visible_ = final == 'h';
    } else if (final == ' ') {
      EXPECT_EQ(b[j + 1], 'q');
      return j + 2;
    } else if (final == 'H') {
      row_ = arg(0, 1), col_ = arg(1, 1);
    } else if (final == 'C') {
      col_ += arg(0, 1);
    } else if (final == 'G') {
      col_ = arg(0, 1);
    } else if (final == 'r') {
      top_ = arg(0, 1), bottom_ = arg(1, rows_);
      EXPECT_LT(top_, bottom_);
      row_ = col_ = 1;
    } else if (final == 'J') {
      EXPECT_EQ(arg(0, 0), 2);
      for (Cell& c : cells_) c = Cell{" ", -1, bg_};
    } else if (final == 'm') {
      for (size_t k = 0; k < p.size(); ++k) {
        int n = arg(k, 0);
        if (n == 0) {
          fg_ = bg_ = -1;
        } else if ((n == 38 || n == 48) && arg(k + 1, 0) == 2) {
          int rgb = arg(k + 2, 0) << 16 | arg(k + 3, 0) << 8 | arg(k + 4, 0);
          (n == 38 ? fg_ : bg_) = rgb;
          k += 4;
        } else {
          ADD_FAILURE() << "SGR " << n;
        }
      }
    } else {
      ADD_FAILURE() << "sequence ending " << final;
    }
    EXPECT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_);
    return j + 1;
  }

  int cols_, rows_;
  std::vector<Cell> cells_;
  int row_ = 1, col_ = 1, fg_ = -1, bg_ = -1;
  int top_ = 1, bottom_ = rows_;  // the scroll region
  bool cursor_visible_ = true;
};

int rgb_of(int colour) {
  Rgb v = vga_rgb(colour);
  return v.r << 16 | v.g << 8 | v.b;
}

// Where the window sits in the terminal: the model cell in its top-left corner, its size
// in cells (0: the whole mode), the terminal columns and rows before it.
struct Window {
  ViewOrigin origin;
  int cols = 0, rows = 0;
  int left = 0, top = 0;
};

// Checks that the terminal shows screen `s`: glyphs, colours (a blank's foreground cannot
// be seen), blinking cells blank in their hidden phase, 40 columns as the pair of glyphs
// that shows each one doubled when `scale` is 2, and black all around the window.
void expect_shows(const MiniTerminal& t, const Screen& s, int scale, bool hidden_phase,
                  const char* where, Window w = {}) {
  if (w.cols == 0) w.cols = s.cols, w.rows = s.rows;
  int bad = 0;
  for (int y = 1; y <= w.rows && bad < 5; ++y)
    for (int x = 1; x <= w.cols && bad < 5; ++x) {
      const uint8_t* c = cell_at(s, w.origin.x + x - 1, w.origin.y + y - 1);
      // With bright backgrounds the blink bit is the background's fourth bit.
      const bool bright = s.bright_backgrounds;
      uint8_t g = (c[1] & 0x80) && hidden_phase && !bright ? ' ' : c[0];
      const int row = w.top + y, col = w.left + (x - 1) * scale + 1;
      const MiniTerminal::Cell& got = t.at(row, col);
      bool blank = g == ' ' || g == 0 || g == 0xFF;
      if (blank) g = ' ';
      const GlyphPair pair = scale == 2 ? wide_glyph_pair(g) : GlyphPair{g, ' '};
      bool ok = got.glyph == cp437_utf8(pair.left) && got.bg == rgb_of((c[1] >> 4) & (bright ? 15 : 7)) &&
                (blank || got.fg == rgb_of(c[1] & 15));
      if (scale == 2) {
        const MiniTerminal::Cell& right = t.at(row, col + 1);
        ok = ok && right.glyph == cp437_utf8(pair.right) && right.bg == got.bg &&
             (pair.right == ' ' || right.fg == got.fg);
      }
      if (!ok) {
        ++bad;
        ADD_FAILURE() << where << ": cell " << x << "," << y << " shows '" << got.glyph << "'";
      }
    }
  for (int row = 1; row <= t.rows(); ++row)
    for (int col = 1; col <= t.cols() && bad < 5; ++col) {
      const bool inside = row > w.top && row <= w.top + w.rows && col > w.left &&
                          col <= w.left + w.cols * scale;
      if (inside || (t.at(row, col).glyph == " " && t.at(row, col).bg == 0)) continue;
      ++bad;
      ADD_FAILURE() << where << ": " << col << "," << row << " beside the window is not black";
    }
}

// A screen like ANSI art: runs of shade and block glyphs and text in changing colours.
Screen art_screen(uint32_t seed) {
  Screen s;
  screen_set_mode(s, 3);
  std::mt19937 rng(seed);
  const uint8_t glyphs[] = {' ', ' ', ' ', 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE,
                            'A', 'r', 't', '.', 0xC4, 0xCD, 0xFE, 0xF9};
  uint8_t attr = 0x07;
  for (int i = 0; i < s.cols * s.rows;) {
    int run = 1 + rng() % 8;
    attr = static_cast<uint8_t>((rng() % 3 == 0) ? (rng() % 16) | (rng() % 8) << 4 : (attr & 0x70) | rng() % 16);
    for (int k = 0; k < run && i < s.cols * s.rows; ++k, ++i) {
      s.video[2 * i] = glyphs[rng() % sizeof glyphs];
      s.video[2 * i + 1] = attr;
    }
  }
  s.cursor_start = kCursorHidden | kDefaultCursorStart;  // the viewer hides it
  return s;
}

}  // namespace

// Whatever changes between frames, the bytes sent make the terminal show the model, or in
// a smaller terminal the window of it that holds the cursor.
TEST(Presenter, FramesShowTheModel) {
  const struct {
    const char* name;
    int mode, term_cols, term_rows, scale, view_cols, view_rows;
    int left, top;  // where the window sits: centred where there is room
  } layouts[] = {
      {"80x25 in 80x25", 3, 80, 25, 1, 80, 25, 0, 0},
      {"80x25 in a larger terminal", 3, 100, 30, 1, 80, 25, 10, 2},
      {"80x25 in 300x100", 3, 300, 100, 1, 80, 25, 110, 37},
      {"40x25 doubled", 1, 80, 25, 2, 40, 25, 0, 0},
      {"40x25 doubled in 101x26", 1, 101, 26, 2, 40, 25, 10, 0},
      {"40x25 in 60 columns", 1, 60, 25, 1, 40, 25, 10, 0},
      {"40x50", 256, 80, 50, 2, 40, 50, 0, 0},
      {"80x25 in 80x24", 3, 80, 24, 1, 80, 24, 0, 0},
      {"80x25 in 100x20", 3, 100, 20, 1, 80, 20, 10, 0},
      {"80x25 in 50x30", 3, 50, 30, 1, 50, 25, 0, 2},
      {"80x25 in 20x5", 3, 20, 5, 1, 20, 5, 0, 0},
      {"40x50 in 80x25", 256, 80, 25, 2, 40, 25, 0, 0},
      {"40x25 in 30x10", 1, 30, 10, 1, 30, 10, 0, 0},
  };
  for (const auto& l : layouts) {
    Presenter p(ColourDepth::truecolor, false);
    p.resize(l.term_cols, l.term_rows);
    MiniTerminal t(l.term_cols, l.term_rows);
    std::mt19937 rng(7);
    Screen s = art_screen(1);
    Screen m;
    screen_set_mode(m, l.mode);
    std::copy(s.video, s.video + 2 * m.cols * m.rows, m.video);
    std::string out;
    for (int frame = 0; frame < 60; ++frame) {
      int edits = frame % 10 == 0 ? 400 : int(rng() % 6);
      for (int e = 0; e < edits; ++e) {
        int i = rng() % (m.cols * m.rows);
        m.video[2 * i] = static_cast<uint8_t>(rng());
        m.video[2 * i + 1] = static_cast<uint8_t>(rng() & 0x7F);
      }
      // Mostly short steps, as a program writes; now and then a jump.
      if (frame % 5 == 0) {
        m.cursor_x = 1 + rng() % m.cols;
        m.cursor_y = 1 + rng() % m.rows;
      } else {
        m.cursor_x = std::clamp(m.cursor_x + int(rng() % 7) - 3, 1, m.cols);
        m.cursor_y = std::clamp(m.cursor_y + int(rng() % 3) - 1, 1, m.rows);
      }
      m.cursor_start = frame % 7 == 0 ? kCursorHidden : kDefaultCursorStart;
      out.clear();
      p.present(m, 0, out);
      t.feed(out);
      const ViewOrigin o = p.view_origin();
      const int wx = m.cursor_x - o.x + 1, wy = m.cursor_y - o.y + 1;
      ASSERT_TRUE(wx >= 1 && wx <= l.view_cols && wy >= 1 && wy <= l.view_rows)
          << l.name << ": the cursor " << m.cursor_x << "," << m.cursor_y << " is outside the window";
      expect_shows(t, m, l.scale, false, l.name, {o, l.view_cols, l.view_rows, l.left, l.top});
      EXPECT_EQ(t.cursor_visible(), frame % 7 != 0) << l.name;
      if (frame % 7 != 0) {
        EXPECT_EQ(t.row(), l.top + wy) << l.name;
        EXPECT_EQ(t.col(), l.left + (wx - 1) * l.scale + 1) << l.name;
      }
    }
  }
}

// A move of the window sends only the cells that then differ from what the terminal shows.
TEST(Presenter, WindowMovesSendOnlyWhatDiffers) {
  Screen art = art_screen(4);
  Screen striped = art;  // every row the same: a move changes no cell
  for (int y = 2; y <= 25; ++y) std::copy(cell_at(art, 1, 1), cell_at(art, 1, 2), cell_at(striped, 1, y));
  Screen numbered;  // "Line 01" to "Line 25": rows that differ from the next in a digit or two
  screen_set_mode(numbered, 3);
  numbered.cursor_start = kCursorHidden;
  for (int y = 1; y <= 25; ++y) {
    char text[16];
    std::snprintf(text, sizeof text, "Line %02d", y);
    for (int i = 0; text[i]; ++i) cell_at(numbered, i + 1, y)[0] = static_cast<uint8_t>(text[i]);
  }
  const struct {
    const char* name;
    const Screen* s;
    int term_cols, term_rows;
    int from_x, from_y, to_x, to_y;  // the cursor before and after
    ViewOrigin want;
    size_t max_percent;  // of a full repaint of the window
  } moves[] = {
      // Up and down the terminal's lines move along: one new row is sent, not a screen.
      {"art, one row down at 80x24", &art, 80, 24, 1, 1, 1, 25, {1, 2}, 10},
      {"art, one row up at 80x24", &art, 80, 24, 1, 25, 1, 1, {1, 1}, 10},
      // Sideways only the cells that differ; in random art that is nearly all of them.
      {"art, eight columns right at 72x25", &art, 72, 25, 1, 1, 80, 1, {9, 1}, 105},
      {"rows all alike, one row down at 80x24", &striped, 80, 24, 1, 1, 1, 25, {1, 2}, 0},
      // Moving the lines is cheaper here too than a cursor move to each changed digit.
      {"numbered lines, one row down at 80x24", &numbered, 80, 24, 1, 1, 1, 25, {1, 2}, 25},
  };
  for (const auto& mv : moves) {
    Presenter p(ColourDepth::truecolor, false);
    p.resize(mv.term_cols, mv.term_rows);
    MiniTerminal t(mv.term_cols, mv.term_rows);
    Screen s = *mv.s;
    s.cursor_x = mv.from_x, s.cursor_y = mv.from_y;
    std::string out;
    const size_t full = p.present(s, 0, out);
    t.feed(out);
    s.cursor_x = mv.to_x, s.cursor_y = mv.to_y;
    out.clear();
    const size_t moved = p.present(s, 0, out);
    t.feed(out);
    EXPECT_EQ(p.view_origin(), mv.want) << mv.name;
    expect_shows(t, s, 1, false, mv.name, {mv.want, std::min(80, mv.term_cols), std::min(25, mv.term_rows)});
    EXPECT_LE(moved * 100, full * mv.max_percent) << mv.name;
    std::printf("[ figures  ] window move, %s: %zu bytes (a full repaint: %zu)\n", mv.name, moved, full);
  }
}

// The bytes that draw row `y` of `s` alone, over cells the terminal does not know: a
// full repaint of a screen of that row only, shared among its rows.
size_t row_alone_bytes(const Screen& s, int y, int term_cols, int term_rows) {
  Screen rows_alike = s;
  for (int r = 1; r <= s.rows; ++r) std::copy_n(cell_at(s, 1, y), 2 * s.cols, cell_at(rows_alike, 1, r));
  rows_alike.cursor_start = kCursorHidden;
  Presenter p(ColourDepth::truecolor, false);
  p.resize(term_cols, term_rows);
  std::string out;
  return p.present(rows_alike, 0, out) / static_cast<size_t>(std::min(s.rows, term_rows));
}

// A piece taller than the screen drawn a character at a time with a present after each,
// as the viewer draws at speed 1: each scroll of the model moves the terminal's lines, so
// a scrolled row costs about the new row's own bytes, not a screen; and the terminal
// shows the model throughout, new rows in their own colours, margins black.
TEST(Presenter, ScrollsMoveTheTerminalsLines) {
  const struct {
    const char* name;
    int mode, term_cols, term_rows;
    Window window;  // where the window is once the piece has scrolled
    int scale;
    int resize_cols = 0, resize_rows = 0;  // halfway through, the terminal takes this size
    Window resized = {};
  } layouts[] = {
      {"80x25 in 80x25", 3, 80, 25, {{1, 1}, 80, 25, 0, 0}, 1},
      {"80x25 in 100x40, a scroll region", 3, 100, 40, {{1, 1}, 80, 25, 10, 7}, 1},
      {"80x25 in 80x24, the window at the bottom", 3, 80, 24, {{1, 2}, 80, 24, 0, 0}, 1},
      {"80x25 in 60x20, the window at the bottom left", 3, 60, 20, {{1, 6}, 60, 20, 0, 0}, 1},
      {"40x25 doubled", 1, 80, 25, {{1, 1}, 40, 25, 0, 0}, 2},
      {"40x25 doubled in 100x30", 1, 100, 30, {{1, 1}, 40, 25, 10, 2}, 2},
      {"80x25, then resized to 120x30", 3, 80, 25, {{1, 1}, 80, 25, 0, 0}, 1, 120, 30,
       {{1, 1}, 80, 25, 20, 2}},
      {"80x25 in 80x24, then resized to 80x25", 3, 80, 24, {{1, 2}, 80, 24, 0, 0}, 1, 80, 25,
       {{1, 1}, 80, 25, 0, 0}},
  };
  for (const auto& l : layouts) {
    Presenter p(ColourDepth::truecolor, false);
    p.resize(l.term_cols, l.term_rows);
    auto t = std::make_unique<MiniTerminal>(l.term_cols, l.term_rows);
    Window w = l.window;
    int term_cols = l.term_cols;
    Screen s;
    screen_set_mode(s, l.mode);
    s.cursor_start = kCursorHidden;
    std::mt19937 rng(11);
    const uint8_t glyphs[] = {' ', 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 'x', '.', 0xCD, 0xBB};
    std::string out;
    std::vector<double> ratios;
    const int lines = 70;
    for (int line = 1; line <= lines; ++line) {
      if (line == lines / 2 && l.resize_cols) {
        p.resize(l.resize_cols, l.resize_rows);
        t = std::make_unique<MiniTerminal>(l.resize_cols, l.resize_rows);
        w = l.resized, term_cols = l.resize_cols;
      }
      // Lines stay inside the window's columns: a window that moves sideways sends its cells.
      const int len = int(rng() % std::min(s.cols, term_cols / l.scale));
      for (int i = 0; i < len; ++i) {
        const auto attr = static_cast<uint8_t>(rng() % 3 == 0 ? rng() & 0x7F : 0x07);
        screen_put_glyph(s, glyphs[rng() % sizeof glyphs], attr);
        out.clear();
        p.present(s, 0, out);
        t->feed(out);
      }
      // Every third line ends in a colour, which the scroll gives the new row.
      s.cursor_x = 1;
      const uint32_t scrolls = s.scrolls;
      screen_line_feed(s, line % 3 == 0 ? 0x1E : 0x07);
      out.clear();
      const size_t sent = p.present(s, 0, out);
      t->feed(out);
      if (s.scrolls != scrolls) {
        // The new row as the terminal shows it: with its black margins, if any.
        const size_t alone = row_alone_bytes(s, s.rows, term_cols, s.rows);
        ratios.push_back(double(sent) / double(alone));
        EXPECT_LE(sent, alone * 3 / 2) << l.name << ", line " << line;
      }
      if (line % 10 == 0 || line == lines) {
        SCOPED_TRACE(testing::Message() << "line " << line);
        Window now = line < lines / 2 ? l.window : w;
        now.origin = p.view_origin();  // before the piece reaches the bottom, higher up
        expect_shows(*t, s, l.scale, false, l.name, now);
      }
    }
    EXPECT_EQ(p.view_origin(), w.origin) << l.name;
    ASSERT_FALSE(ratios.empty()) << l.name << ": the piece never scrolled";
    std::sort(ratios.begin(), ratios.end());
    std::printf("[ figures  ] %s: a scroll costs %.2f times the new row (median), at most %.2f\n",
                l.name, ratios[ratios.size() / 2], ratios.back());
  }
}

// However many sizes come between, the picture at the last one is the one a single resize
// to it gives: also through 1x1, the message and windows that moved on the way.
TEST(Presenter, ResizeStormEndsAsOneResize) {
  Screen s = art_screen(5);
  s.cursor_x = 40, s.cursor_y = 13;
  s.cursor_start = kDefaultCursorStart;
  const int sizes[][2] = {{80, 24}, {1, 1}, {20, 5}, {200, 60}, {19, 4}, {45, 7}, {80, 24}};
  Presenter stormed(ColourDepth::truecolor);
  std::string out;
  for (const auto& sz : sizes) {
    stormed.resize(sz[0], sz[1]);
    out.clear();
    stormed.present(s, 0, out);
  }
  Presenter once(ColourDepth::truecolor);
  once.resize(80, 24);
  std::string want;
  once.present(s, 0, want);
  EXPECT_EQ(out, want);
  EXPECT_EQ(stormed.view_origin(), once.view_origin());
}

// A resize places the window by the rule a start uses: where a presenter that had the new
// size from the start, and saw the same presents, has it.
TEST(Presenter, ResizeWindowIsTheStartsWindow) {
  const struct {
    const char* name;
    int mode;
    std::vector<std::pair<int, int>> cursor;  // the cursor at each present
    int from_cols, from_rows, to_cols, to_rows;
    ViewOrigin want;
  } cases[] = {
      {"a marquee on row 25, then a browser above it", 3, {{1, 1}, {40, 25}, {1, 10}}, 80, 25, 80, 24, {1, 2}},
      {"drawn near the top only", 3, {{1, 1}, {70, 12}}, 80, 25, 80, 24, {1, 1}},
      {"40x50 drawn down to row 40, then up", 256, {{1, 40}, {1, 30}}, 80, 50, 80, 25, {1, 16}},
      {"a window that went right and came back part way", 3, {{80, 1}, {50, 20}}, 100, 30, 60, 20, {21, 1}},
  };
  for (const auto& c : cases) {
    Screen s = art_screen(6);
    screen_set_mode(s, c.mode);
    s.cursor_start = kCursorHidden;
    Presenter resized(ColourDepth::truecolor), started(ColourDepth::truecolor);
    resized.resize(c.from_cols, c.from_rows);
    started.resize(c.to_cols, c.to_rows);
    std::string out;
    for (const auto& [x, y] : c.cursor) {
      s.cursor_x = x, s.cursor_y = y;
      resized.present(s, 0, out);
      started.present(s, 0, out);
    }
    resized.resize(c.to_cols, c.to_rows);
    std::string after_resize;
    resized.present(s, 0, after_resize);
    started.invalidate();
    std::string after_start;
    started.present(s, 0, after_start);
    EXPECT_EQ(resized.view_origin(), c.want) << c.name;
    EXPECT_EQ(started.view_origin(), c.want) << c.name;
    EXPECT_EQ(after_resize, after_start) << c.name;
  }
}

TEST(Presenter, OnlyChangesAreSent) {
  Presenter p(ColourDepth::truecolor);
  p.resize(80, 25);
  MiniTerminal t(80, 25);
  Screen s = art_screen(2);
  std::string out;
  uint64_t total = p.present(s, 0, out);
  const size_t full = out.size();
  t.feed(out);
  out.clear();
  EXPECT_EQ(p.present(s, 1000, out), 0u) << "a repeat flush sends nothing";

  // Each step changes one cell (and maybe the cursor) and presents; the bytes must stay
  // short, and the terminal must show the model afterwards.
  const TextAttribute last = cell_at(s, 80, 25)[1];  // the colours sent last
  const struct {
    const char* name;
    int x, y;
    uint8_t glyph;
    int attr;  // -1: the cell's own
    int cursor_x, cursor_y;  // 0: hidden
    size_t max_bytes;
  } steps[] = {
      {"glyph in the colours last sent", 40, 12, 0xDB, last, 0, 0, 16},
      {"glyph and foreground", 41, 12, 0xB2, (last & 0x70) | ((last + 3) & 15), 0, 0, 40},
      {"typing at a visible cursor", 10, 20, 'k', (last & 0x70) | ((last + 3) & 15), 11, 20, 40},
      {"cursor moves only", 10, 20, 'k', -1, 30, 5, 12},
      {"both colours change, cursor visible elsewhere", 70, 3, 0xDC,
       ((last + 0x10) & 0x70) | ((last + 7) & 15), 1, 1, 52},
  };
  for (const auto& st : steps) {
    uint8_t* c = cell_at(s, st.x, st.y);
    c[0] = st.glyph;
    if (st.attr >= 0) c[1] = static_cast<uint8_t>(st.attr);
    s.cursor_start = st.cursor_x ? kDefaultCursorStart : kCursorHidden;
    if (st.cursor_x) s.cursor_x = st.cursor_x, s.cursor_y = st.cursor_y;
    out.clear();
    size_t n = p.present(s, 0, out);
    total += n;
    t.feed(out);
    expect_shows(t, s, 1, false, st.name);
    EXPECT_LE(n, st.max_bytes) << st.name;
    std::printf("[ figures  ] %s: %zu bytes\n", st.name, n);
  }
  std::printf("[ figures  ] full repaint of an art screen: %zu bytes\n", full);
  EXPECT_EQ(p.bytes_sent(), total);
}

// Below a window of use, a message in place of the screen, fitted to the columns and rows
// there are so that the sizes stay whole; growing shows the window at once.
TEST(Presenter, TooSmallTerminalGetsAMessageUntilItGrows) {
  const struct {
    int cols, rows;
    std::vector<std::string> lines;  // the rows shown, blank ones left out
  } sizes[] = {
      {70, 4, {"Terminal too small: need 20x5, have 70x4"}},
      {20, 4, {"Terminal too small:", "need 20x5, have 20x4"}},
      {19, 5, {"Terminal too small:", "need 20x5, have", "19x5"}},
      {19, 2, {"need 20x5, have", "19x2"}},
      {10, 1, {"need 20x5"}},
      {3, 4, {"20x", "5"}},
      {1, 1, {"!"}},
  };
  for (const auto& sz : sizes) {
    Presenter p(ColourDepth::truecolor);
    p.resize(sz.cols, sz.rows);
    MiniTerminal small(sz.cols, sz.rows);
    Screen s = art_screen(3);
    std::string out;
    p.present(s, 0, out);
    small.feed(out);
    std::vector<std::string> shown;
    for (int r = 1; r <= sz.rows; ++r) {
      const std::string line = small.text(r);
      const size_t text = line.find_first_not_of(' ');
      if (text == std::string::npos) continue;
      shown.push_back(line.substr(text));
      EXPECT_LE(text, (sz.cols - shown.back().size() + 1) / 2) << "centred: " << line;
    }
    EXPECT_EQ(shown, sz.lines) << sz.cols << "x" << sz.rows;
    EXPECT_FALSE(small.cursor_visible());
    out.clear();
    EXPECT_EQ(p.present(s, 0, out), 0u);
    p.resize(80, 24);
    MiniTerminal t(80, 24);
    out.clear();
    p.present(s, 0, out);
    t.feed(out);
    expect_shows(t, s, 1, false, "after growing", {{1, 1}, 80, 24});
  }
}

TEST(Presenter, BlinkingCells) {
  Screen s;
  screen_set_mode(s, 3);
  *cell_at(s, 5, 5) = 'B';
  cell_at(s, 5, 5)[1] = 0x8E;  // blinking yellow on black: the background stays black
  s.cursor_start = kCursorHidden;
  for (bool blink : {true, false}) {
    Presenter p(ColourDepth::truecolor, blink);
    p.resize(80, 25);
    MiniTerminal t(80, 25);
    std::string out;
    p.present(s, 0, out);
    t.feed(out);
    expect_shows(t, s, 1, false, "shown phase");
    EXPECT_EQ(p.next_blink_change_us(0), blink ? kBlinkHalfPeriodUs : INT64_MAX);
    out.clear();
    p.present(s, kBlinkHalfPeriodUs, out);
    t.feed(out);
    expect_shows(t, s, 1, blink, "hidden phase");
    EXPECT_EQ(out.empty(), !blink);
    EXPECT_LT(out.size(), 20u) << "only the blinking cell is sent";
  }
}

TEST(Presenter, CursorShapeAndVisibility) {
  const struct {
    uint8_t start, end;
    const char* expect;
  } cases[] = {
      {6, 7, "\x1b[3 q"},  // the usual underline
      {0, 7, "\x1b[1 q"},  // full block
      {2, 4, "\x1b[1 q"},  // the viewer's own shape
      {0x20, 7, "\x1b[?25l"},
  };
  for (const auto& c : cases) {
    Presenter p;
    Screen s;
    screen_set_mode(s, 3);
    s.cursor_start = c.start, s.cursor_end = c.end;
    std::string out;
    p.present(s, 0, out);
    EXPECT_NE(out.find(c.expect), std::string::npos) << int(c.start) << "," << int(c.end);
    out.clear();
    p.present(s, 0, out);
    EXPECT_EQ(out, "") << "sent once";
    // After a suspension the terminal's cursor was put back to its defaults.
    p.invalidate();
    out.clear();
    p.present(s, 0, out);
    EXPECT_NE(out.find(c.expect), std::string::npos) << "again after invalidate";
  }
}

TEST(Presenter, DepthsUseTheirOwnColours) {
  const struct {
    ColourDepth d;
    const char* expect;
  } cases[] = {
      {ColourDepth::truecolor, "38;2;255;255;85"},
      {ColourDepth::c256, "38;5;227"},
      {ColourDepth::c16, "93"},
  };
  for (const auto& c : cases) {
    Presenter p(c.d);
    Screen s;
    screen_set_mode(s, 3);
    *cell_at(s, 1, 1) = 'Y';
    cell_at(s, 1, 1)[1] = 0x1E;
    std::string out;
    p.present(s, 0, out);
    EXPECT_NE(out.find(c.expect), std::string::npos) << colour_depth_name(c.d);
  }
}


// With bright backgrounds the blink bit is the background's intensity: the cells show
// backgrounds 8-15 in either blink phase and no blink change is due; with the flag off
// again the same cells are sent again, blinking on their dark backgrounds.
TEST(Presenter, BrightBackgrounds) {
  Screen s = art_screen(11);
  for (int i = 0; i < s.cols * s.rows; i += 3) s.video[2 * i + 1] |= 0x80;
  s.bright_backgrounds = true;
  Presenter p(ColourDepth::truecolor, true);
  p.resize(80, 25);
  MiniTerminal t(80, 25);
  std::string out;
  p.present(s, 0, out);
  t.feed(out);
  expect_shows(t, s, 1, false, "bright backgrounds");
  EXPECT_EQ(p.next_blink_change_us(0), INT64_MAX);
  out.clear();
  p.present(s, kBlinkHalfPeriodUs, out);
  EXPECT_EQ(out, "") << "nothing blinks";
  s.bright_backgrounds = false;
  p.present(s, kBlinkHalfPeriodUs, out);
  t.feed(out);
  expect_shows(t, s, 1, true, "blinking again, hidden phase");
  EXPECT_EQ(p.next_blink_change_us(kBlinkHalfPeriodUs), 2 * kBlinkHalfPeriodUs);
}

// A bright background at each depth: its own colour where the terminal has sixteen
// backgrounds or more; at 8 colours its dark half; without colours white as reverse
// video, as light grey is.
TEST(Presenter, BrightBackgroundsAtEachDepth) {
  const struct {
    ColourDepth d;
    uint8_t attr;
    std::string expect, never;
  } cases[] = {
      {ColourDepth::truecolor, 0xC0, "48;2;255;85;85", "48;2;170;0;0"},
      {ColourDepth::c256, 0xC0, "48;5;" + std::to_string(vga_xterm256(12)),
       "48;5;" + std::to_string(vga_xterm256(4))},
      {ColourDepth::c16, 0xC0, "101", "41"},
      {ColourDepth::c8, 0xC0, "41", "101"},
      {ColourDepth::mono, 0xF0, "7", "5"},
  };
  for (const auto& c : cases) {
    Presenter p(c.d);
    Screen s;
    screen_set_mode(s, 3);
    s.bright_backgrounds = true;
    *cell_at(s, 1, 1) = 'X';
    cell_at(s, 1, 1)[1] = c.attr;
    std::string out;
    p.present(s, 0, out);
    const size_t x = out.find('X');
    ASSERT_NE(x, std::string::npos) << colour_depth_name(c.d);
    const std::string sgr = out.substr(out.rfind("\x1b[", x), x - out.rfind("\x1b[", x));
    EXPECT_NE(sgr.find(c.expect), std::string::npos) << colour_depth_name(c.d) << ": " << sgr;
    EXPECT_EQ(sgr.find(c.never), std::string::npos) << colour_depth_name(c.d) << ": " << sgr;
  }
}
