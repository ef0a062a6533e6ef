#include "presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "cp437.h"
#include "too_small_message.h"
#include "wide_glyphs.h"

namespace console {
namespace {

// Never equal to a shown cell: a blank (0xFF among them) is kept as a space.
constexpr uint16_t kUnknownCell = 0xFFFF;
constexpr uint8_t kBlinkBit = 0x80;
constexpr int kMaxRewriteGap = 4;          // unchanged cells re-sent rather than skipped
constexpr int kJumpCostCells = 3;          // a cursor move costs about as much as 3 cells
constexpr int kScrollCostCells = 4;        // and moving the lines (a move and line feeds)
constexpr int kCursorLineMask = 0x1F;
constexpr int kBlockMinLines = 3;          // a cursor this tall (of 8 lines) is a block
constexpr int kStyleBlinkingBlock = 1, kStyleBlinkingUnderline = 3;

const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";
const char kReverseIndex[] = "\x1bM";  // at the top row: the lines move down one
const char kWholeScrollRegion[] = "\x1b[r";
constexpr int kBlack = 0;

bool is_blank(uint8_t g) { return g == ' ' || g == 0x00 || g == 0xFF; }

// What a cell should show: blank cells keep only their background, whose foreground
// cannot be seen; blinking cells in their hidden phase are blanks. With bright
// backgrounds the blink bit stays, as the background's fourth bit (colours 8-15).
uint16_t wanted_cell(uint8_t g, uint8_t a, bool hidden_phase, bool bright_backgrounds) {
  if (!bright_backgrounds) {
    if ((a & kBlinkBit) && hidden_phase) g = ' ';
    a = static_cast<uint8_t>(a & ~kBlinkBit);
  }
  if (is_blank(g)) return static_cast<uint16_t>(' ' | (a & 0xF0) << 8);
  return static_cast<uint16_t>(g | a << 8);
}

void put_num(std::string& out, int v) {
  char buf[12];
  int n = std::snprintf(buf, sizeof buf, "%d", v);
  out.append(buf, static_cast<size_t>(n));
}

// The cursor style for a BIOS cursor shape: tall cursors as a block, the usual two
// bottom lines as an underline; both blink, as the VGA cursor does.
int cursor_style(uint8_t start, uint8_t end) {
  int s = start & kCursorLineMask, e = end & kCursorLineMask;
  if (e < s || e - s + 1 >= kBlockMinLines) return kStyleBlinkingBlock;
  return kStyleBlinkingUnderline;
}

}  // namespace

Presenter::Presenter(ColourDepth depth, bool blink) : mode_(depth), blink_(blink) {
  std::fill(shown_, shown_ + kMaxCells, kUnknownCell);
}

Presenter::Presenter(const TerminalCaps& caps, bool blink)
    : mode_(caps.colour), cursor_(caps.cursor), blink_(blink) {
  std::fill(shown_, shown_ + kMaxCells, kUnknownCell);
}

void Presenter::resize(int term_cols, int term_rows) {
  term_cols = term_cols > 0 ? term_cols : 80;
  term_rows = term_rows > 0 ? term_rows : 25;
  term_cols_ = term_cols;
  term_rows_ = term_rows;
  invalidate();
}

void Presenter::invalidate() {
  valid_ = false;
  cursor_visible_ = -1;  // the terminal may have been reset: send the cursor state again
  cursor_style_ = -1;
}

int64_t Presenter::next_blink_change_us(int64_t now_us) const {
  if (!has_blink_ || !blink_) return INT64_MAX;
  return (now_us / kBlinkHalfPeriodUs + 1) * kBlinkHalfPeriodUs;
}

// Clears the whole terminal in its default colours and forgets every cell.
void Presenter::full_clear(std::string& out) {
  out.append(kClear, sizeof kClear - 1);
  row_ = col_ = 1;
  fg_ = bg_ = -1;
  std::fill(shown_, shown_ + kMaxCells, kUnknownCell);
  valid_ = true;
  message_shown_ = false;
}

// The message for a terminal too small for a window, centred, cursor hidden.
void Presenter::show_too_small(std::string& out) {
  full_clear(out);
  const std::vector<std::string> lines = too_small_lines(term_cols_, term_rows_);
  const int first = (term_rows_ - static_cast<int>(lines.size())) / 2 + 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int len = static_cast<int>(lines[i].size());
    move_to(first + static_cast<int>(i), (term_cols_ - len) / 2 + 1, out);
    out += lines[i];
    col_ = 0;
  }
  cursor_visible_ = -1;
  hide_cursor(out);
  message_shown_ = true;
}

// Clears the terminal for the window of layout `l`, centred, and paints black what lies
// around it; every cell of the window is then to be sent.
void Presenter::repaint(const Screen& s, const ViewLayout& l, std::string& out) {
  full_clear(out);
  shown_cols_ = s.cols;
  shown_rows_ = s.rows;
  shown_scale_ = l.scale;
  view_cols_ = l.cols;
  view_rows_ = l.rows;
  place_ = view_place(l.cols * l.scale, l.rows, term_cols_, term_rows_);
  for (int row = 1; row <= term_rows_; ++row) {
    if (row > place_.top && row <= place_.top + view_rows_) paint_margins(row, out);
    else paint_black(row, 1, term_cols_, out);
  }
}

// `n` black blanks from terminal column `col` of `row`.
void Presenter::paint_black(int row, int col, int n, std::string& out) {
  if (n <= 0) return;
  move_to(row, col, out);
  set_colours(-1, kBlack, out);
  out.append(static_cast<size_t>(n), ' ');
  col_ += n;
  if (col_ > term_cols_) col_ = 0;  // at the margin the column is not to be trusted
}

// The black columns left and right of the window on terminal row `row`.
void Presenter::paint_margins(int row, std::string& out) {
  const int right = place_.left + view_cols_ * shown_scale_ + 1;
  paint_black(row, 1, place_.left, out);
  paint_black(row, right, term_cols_ - right + 1, out);
}

// Moves the terminal cursor to (row, col) by the shortest sequence the cache allows.
void Presenter::move_to(int row, int col, std::string& out) {
  if (row_ == row && col_ == col) return;
  if (row_ == row && row_ > 0) {
    if (col == 1) {
      out += '\r';
    } else if (col_ > 0 && col > col_) {
      out += "\x1b[";
      if (col - col_ > 1) put_num(out, col - col_);
      out += 'C';
    } else {
      out += "\x1b[";
      put_num(out, col);
      out += 'G';
    }
  } else if (col == 1 && row_ > 0 && row == row_ + 1) {
    out += "\r\n";  // row_ < row <= term_rows_, so the line feed never scrolls
  } else {
    out += "\x1b[";
    if (row != 1 || col != 1) put_num(out, row);
    if (col != 1) {
      out += ';';
      put_num(out, col);
    }
    out += 'H';
  }
  row_ = row;
  col_ = col;
}

// Selects foreground `fg` (-1: any) and background `bg`, sending only what differs.
void Presenter::set_colours(int fg, int bg, std::string& out) {
  char buf[kMaxSgrBytes];
  out.append(buf, sgr_change(buf, fg_, bg_, fg, bg, mode_));
  if (fg >= 0) fg_ = fg;
  if (bg >= 0) bg_ = bg;
}

// Hides the terminal cursor, unless it is hidden already or the terminal cannot.
void Presenter::hide_cursor(std::string& out) {
  if (cursor_visible_ != 0) out += cursor_.hide;
  cursor_visible_ = 0;
}

// Shows the terminal cursor in `style`, as far as the terminal can: its own shape sequence
// after cnorm (which on some terminals resets the blink), else cvvis for a block.
void Presenter::show_cursor(int style, std::string& out) {
  if (cursor_visible_ == 1 && cursor_style_ == style) return;
  const bool shapes = !cursor_.block.empty();
  if (!shapes && style == kStyleBlinkingBlock && !cursor_.very_visible.empty())
    out += cursor_.very_visible;
  else
    out += cursor_.show;
  if (shapes) out += style == kStyleBlinkingBlock ? cursor_.block : cursor_.underline;
  cursor_visible_ = 1;
  cursor_style_ = style;
}

// Puts the terminal cursor where the model has it, with its shape, or hides it.
void Presenter::put_cursor(const Screen& s, std::string& out) {
  const int wx = s.cursor_x - view_.x + 1, wy = s.cursor_y - view_.y + 1;
  bool visible = !(s.cursor_start & kCursorHidden) && on_screen(s, s.cursor_x, s.cursor_y) &&
                 wx >= 1 && wx <= view_cols_ && wy >= 1 && wy <= view_rows_;
  if (!visible) {
    hide_cursor(out);
    return;
  }
  move_to(place_.top + wy, place_.left + (wx - 1) * shown_scale_ + 1, out);
  show_cursor(cursor_style(s.cursor_start, s.cursor_end), out);
}

// About what it costs, in cells, to make the window at `o` show on the terminal if its
// lines were first moved up `shift` rows (down when negative; 0: not moved): the cells
// that differ, and a cursor move before each run of them.
int Presenter::cost_to_show(const Screen& s, ViewOrigin o, int shift, bool hidden_phase) const {
  int cost = shift == 0 ? 0 : kScrollCostCells;
  for (int y = 1; y <= view_rows_; ++y) {
    const int from = y + shift;  // the terminal row whose line would end up on row y
    if (from < 1 || from > view_rows_) {  // a new line: all of it, and its margins
      cost += view_cols_ + kJumpCostCells + (term_cols_ - view_cols_ * shown_scale_);
      continue;
    }
    const uint8_t* cell = cell_at(s, o.x, o.y + y - 1);
    const uint16_t* shown = shown_ + (from - 1) * view_cols_;
    bool in_run = false;
    for (int x = 0; x < view_cols_; ++x, cell += 2) {
      const bool differs =
          shown[x] != wanted_cell(cell[0], cell[1], hidden_phase, s.bright_backgrounds);
      if (differs) cost += in_run ? 1 : 1 + kJumpCostCells;
      in_run = differs;
    }
  }
  return cost;
}

// Moves the terminal's lines with the window when that leaves less to send: by as many
// rows as the window moved down the model (up when negative), and besides by the rows the
// model's screen has scrolled since the last present (`scrolled`).
void Presenter::follow_lines(const Screen& s, ViewOrigin was, int scrolled, bool hidden_phase,
                             std::string& out) {
  const int moved = view_.y - was.y;
  int best = 0, best_cost = -1;  // the cost of not moving them is reckoned only if needed
  for (const int shift : {moved, moved + scrolled}) {
    if (shift == 0 || shift == best || std::abs(shift) >= view_rows_) continue;
    if (best_cost < 0) best_cost = cost_to_show(s, view_, 0, hidden_phase);
    const int cost = cost_to_show(s, view_, shift, hidden_phase);
    if (cost < best_cost) best = shift, best_cost = cost;
  }
  if (best != 0) scroll_lines(best, out);
}

// Moves the window's lines up `shift` rows (down when negative) with line feeds at its
// bottom or reverse index at its top, which every terminal has, inside a scroll region
// when the window is not the terminal's whole height; whole lines move, the black margins
// beside the window with them. A new line comes blank in whatever colour the terminal
// fills it with (the default, or the background selected when it erases in that), so it
// is drawn whole, margins and every cell: it ends as the model's row whatever the fill,
// and the colours stay selected for it (a line feed changes none).
void Presenter::scroll_lines(int shift, std::string& out) {
  const int top = place_.top + 1, bottom = place_.top + view_rows_;
  const bool region = top != 1 || bottom != term_rows_;
  if (region) {
    out += "\x1b[";
    put_num(out, top);
    out += ';';
    put_num(out, bottom);
    out += 'r';
    row_ = col_ = 1;  // setting the region homes the cursor
  }
  if (shift > 0) {
    move_to(bottom, 1, out);
    out.append(static_cast<size_t>(shift), '\n');
  } else {
    move_to(top, 1, out);
    for (int i = 0; i < -shift; ++i) out.append(kReverseIndex, sizeof kReverseIndex - 1);
  }
  if (region) {
    out.append(kWholeScrollRegion, sizeof kWholeScrollRegion - 1);
    row_ = col_ = 1;
  }
  const int row_cells = view_cols_, kept = (view_rows_ - std::abs(shift)) * row_cells;
  uint16_t* const first = shown_;
  if (shift > 0) {
    std::memmove(first, first + shift * row_cells, static_cast<size_t>(kept) * sizeof *first);
    std::fill(first + kept, first + view_rows_ * row_cells, kUnknownCell);
  } else {
    std::memmove(first - shift * row_cells, first, static_cast<size_t>(kept) * sizeof *first);
    std::fill(first, first - shift * row_cells, kUnknownCell);
  }
  const int new_first = shift > 0 ? bottom - shift + 1 : top;
  for (int i = 0; i < std::abs(shift); ++i) paint_margins(new_first + i, out);
}

// Sends cell `want` to window cell (x, y), 1-based; `shown_row` is that row's copy.
void Presenter::put_cell(uint16_t want, int x, int y, const uint16_t* shown_row,
                         std::string& out) {
  const uint8_t g = static_cast<uint8_t>(want & 0xFF), a = static_cast<uint8_t>(want >> 8);
  const int scale = shown_scale_, row = place_.top + y;
  const int col = place_.left + (x - 1) * scale + 1, first_col = place_.left + 1;
  // A short gap of unchanged ASCII cells in the current colours is cheaper to send
  // again than to jump over.
  if (row_ == row && col_ > 0 && scale == 1 && col > col_ && col - col_ <= kMaxRewriteGap) {
    bool same = true;
    for (int c = col_; c < col && same; ++c) {
      uint16_t v = shown_row[c - first_col];
      const int vg = v & 0xFF;
      same = v != kUnknownCell && vg >= 0x20 && vg < 0x7F && (v >> 12) == bg_ &&
             (vg == ' ' || (v >> 8 & 0x0F) == fg_);
    }
    if (same) {
      for (int c = col_; c < col; ++c) out += static_cast<char>(shown_row[c - first_col] & 0xFF);
      col_ = col;
    }
  }
  move_to(row, col, out);
  set_colours(is_blank(g) ? -1 : (a & 0x0F), a >> 4, out);
  if (scale == 2) {
    const GlyphPair p = wide_glyph_pair(g);
    out.append(cp437_utf8(p.left), static_cast<size_t>(cp437_utf8_len(p.left)));
    out.append(cp437_utf8(p.right), static_cast<size_t>(cp437_utf8_len(p.right)));
  } else {
    out.append(cp437_utf8(g), static_cast<size_t>(cp437_utf8_len(g)));
  }
  col_ += scale;
  if (col_ > term_cols_) col_ = 0;  // at the margin the column is not to be trusted
}

// Sends every cell of the window that the terminal does not already show.
void Presenter::draw_cells(const Screen& s, bool hidden_phase, std::string& out) {
  has_blink_ = false;
  for (int y = 1; y <= view_rows_; ++y) {
    const uint8_t* cell = cell_at(s, view_.x, view_.y + y - 1);
    uint16_t* shown = shown_ + (y - 1) * view_cols_;
    for (int x = 1; x <= view_cols_; ++x, cell += 2) {
      if (cell[1] & kBlinkBit) has_blink_ = true;
      const uint16_t want = wanted_cell(cell[0], cell[1], hidden_phase, s.bright_backgrounds);
      if (shown[x - 1] == want) continue;
      put_cell(want, x, y, shown, out);
      shown[x - 1] = want;
    }
  }
  if (!blink_ || s.bright_backgrounds) has_blink_ = false;
}

size_t Presenter::present(const Screen& s, int64_t now_us, std::string& out) {
  const size_t start = out.size();
  origins_.follow(s.cursor_x, s.cursor_y, s.cols, s.rows);
  const uint32_t scrolled = s.scrolls - scrolls_seen_;  // wraps as the count does
  scrolls_seen_ = s.scrolls;
  const ViewLayout l = view_layout(s.cols, s.rows, term_cols_, term_rows_);
  if (!l.usable) {
    has_blink_ = false;
    if (!valid_ || !message_shown_) show_too_small(out);
    bytes_sent_ += out.size() - start;
    return out.size() - start;
  }
  const bool hidden_phase = blink_ && !s.bright_backgrounds && !raster_blink_shown(now_us);
  const ViewOrigin was = view_;
  view_ = origins_.at(l.cols, l.rows);
  if (!valid_ || message_shown_ || s.cols != shown_cols_ || s.rows != shown_rows_ ||
      l.scale != shown_scale_ || l.cols != view_cols_ || l.rows != view_rows_) {
    repaint(s, l, out);
  } else {
    follow_lines(s, was, static_cast<int>(std::min<uint32_t>(scrolled, kMaxCells)),
                 hidden_phase, out);
  }
  // The copy is of the terminal, not of the model: after the lines moved, cells that
  // already show what they should are not sent again.
  draw_cells(s, hidden_phase, out);
  put_cursor(s, out);
  bytes_sent_ += out.size() - start;
  return out.size() - start;
}

}  // namespace console
