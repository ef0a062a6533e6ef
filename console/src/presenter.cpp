#include "presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "cp437.h"

namespace console {
namespace {

constexpr uint16_t kUnknownCell = 0xFFFF;  // never equal to a shown cell (attribute < 0x80)
constexpr uint8_t kBlinkBit = 0x80;
constexpr int kMaxRewriteGap = 4;          // unchanged cells re-sent rather than skipped
constexpr int kJumpCostCells = 3;          // a cursor move costs about as much as 3 cells
constexpr int kScrollCostCells = 4;        // and moving the lines (colours reset, move, LF)
constexpr int kCursorLineMask = 0x1F;
constexpr int kBlockMinLines = 3;          // a cursor this tall (of 8 lines) is a block
constexpr int kStyleBlinkingBlock = 1, kStyleBlinkingUnderline = 3;

const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";
const char kDefaultColours[] = "\x1b[0m";
const char kReverseIndex[] = "\x1bM";  // at the top row: the lines move down one

bool is_blank(uint8_t g) { return g == ' ' || g == 0x00 || g == 0xFF; }

// What a cell should show: blank cells keep only their background, whose foreground
// cannot be seen; blinking cells in their hidden phase are blanks.
uint16_t wanted_cell(uint8_t g, uint8_t a, bool hidden_phase) {
  if ((a & kBlinkBit) && hidden_phase) g = ' ';
  a = static_cast<uint8_t>(a & ~kBlinkBit);
  if (is_blank(g)) return static_cast<uint16_t>(' ' | (a & 0x70) << 8);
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
  // A new size puts the window as near the top left as the cursor allows, so the picture
  // after a run of resizes depends only on the last size, not on the ones in between.
  if (term_cols != term_cols_ || term_rows != term_rows_) view_ = ViewOrigin{};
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
  char need[64], full[128];
  std::snprintf(need, sizeof need, "need %dx%d, have %dx%d", kMinViewCols, kMinViewRows,
                term_cols_, term_rows_);
  std::snprintf(full, sizeof full, "Terminal too small: %s", need);
  const char* text = static_cast<int>(std::strlen(full)) <= term_cols_ ? full : need;
  int len = static_cast<int>(std::strlen(text));
  if (len > term_cols_) len = term_cols_;
  move_to((term_rows_ + 1) / 2, (term_cols_ - len) / 2 + 1, out);
  out.append(text, static_cast<size_t>(len));
  col_ = 0;
  cursor_visible_ = -1;
  hide_cursor(out);
  message_shown_ = true;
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
void Presenter::put_cursor(const Screen& s, int scale, std::string& out) {
  const int wx = s.cursor_x - view_.x + 1, wy = s.cursor_y - view_.y + 1;
  bool visible = !(s.cursor_start & kCursorHidden) && on_screen(s, s.cursor_x, s.cursor_y) &&
                 wx >= 1 && wx <= view_cols_ && wy >= 1 && wy <= view_rows_;
  if (!visible) {
    hide_cursor(out);
    return;
  }
  move_to(wy, (wx - 1) * scale + 1, out);
  show_cursor(cursor_style(s.cursor_start, s.cursor_end), out);
}

// About what it costs, in cells, to make the window at `o` show on the terminal if its
// lines were first moved up `shift` rows (down when negative; 0: not moved): the cells
// that differ, and a cursor move before each run of them.
int Presenter::cost_to_show(const Screen& s, ViewOrigin o, int shift, bool hidden_phase) const {
  int cost = shift == 0 ? 0 : kScrollCostCells;
  for (int y = 1; y <= view_rows_; ++y) {
    const int from = y + shift;  // the terminal row whose line would end up on row y
    if (from < 1 || from > view_rows_) {
      cost += view_cols_ + kJumpCostCells;
      continue;
    }
    const uint8_t* cell = cell_at(s, o.x, o.y + y - 1);
    const uint16_t* shown = shown_ + (from - 1) * view_cols_;
    bool in_run = false;
    for (int x = 0; x < view_cols_; ++x, cell += 2) {
      const bool differs = shown[x] != wanted_cell(cell[0], cell[1], hidden_phase);
      if (differs) cost += in_run ? 1 : 1 + kJumpCostCells;
      in_run = differs;
    }
  }
  return cost;
}

// Moves the terminal's lines up `shift` rows (down when negative) with line feeds at the
// bottom or reverse index at the top, which every terminal has, and moves the copy with
// them. The window spans the terminal's height whenever it can move up or down, and the
// columns beside it are blank, so the whole terminal moves; new lines are blank in the
// default colours and not known to the copy.
void Presenter::scroll_lines(int shift, std::string& out) {
  out.append(kDefaultColours, sizeof kDefaultColours - 1);  // new lines take the current colours
  fg_ = bg_ = -1;
  if (shift > 0) {
    move_to(term_rows_, 1, out);
    out.append(static_cast<size_t>(shift), '\n');
  } else {
    move_to(1, 1, out);
    for (int i = 0; i < -shift; ++i) out.append(kReverseIndex, sizeof kReverseIndex - 1);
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
}

// Sends cell `want` to terminal row `y`, column `col`; `shown_row` is that row's copy.
void Presenter::put_cell(uint16_t want, int y, int col, const uint16_t* shown_row, int scale,
                         std::string& out) {
  const uint8_t g = static_cast<uint8_t>(want & 0xFF), a = static_cast<uint8_t>(want >> 8);
  // A short gap of unchanged ASCII cells in the current colours is cheaper to send
  // again than to jump over.
  if (row_ == y && col_ > 0 && scale == 1 && col > col_ && col - col_ <= kMaxRewriteGap) {
    bool same = true;
    for (int c = col_; c < col && same; ++c) {
      uint16_t v = shown_row[c - 1];
      const int vg = v & 0xFF;
      same = v != kUnknownCell && vg >= 0x20 && vg < 0x7F && (v >> 12) == bg_ &&
             (vg == ' ' || (v >> 8 & 0x0F) == fg_);
    }
    if (same) {
      for (int c = col_; c < col; ++c) out += static_cast<char>(shown_row[c - 1] & 0xFF);
      col_ = col;
    }
  }
  move_to(y, col, out);
  set_colours(is_blank(g) ? -1 : (a & 0x0F), a >> 4, out);
  out.append(cp437_utf8(g), static_cast<size_t>(cp437_utf8_len(g)));
  if (scale == 2) out += ' ';
  col_ += scale;
  if (col_ > term_cols_) col_ = 0;  // at the margin the column is not to be trusted
}

size_t Presenter::present(const Screen& s, int64_t now_us, std::string& out) {
  const size_t start = out.size();
  const ViewLayout l = view_layout(s.cols, s.rows, term_cols_, term_rows_);
  if (!l.usable) {
    has_blink_ = false;
    if (!valid_ || !message_shown_) show_too_small(out);
    bytes_sent_ += out.size() - start;
    return out.size() - start;
  }
  const bool hidden_phase = blink_ && (now_us / kBlinkHalfPeriodUs) % 2 == 1;
  const ViewOrigin was = view_;
  view_ = view_follow(s.cursor_x, s.cursor_y, s.cols, s.rows, l.cols, l.rows, view_);
  if (!valid_ || message_shown_ || s.cols != shown_cols_ || s.rows != shown_rows_ ||
      l.scale != shown_scale_ || l.cols != view_cols_ || l.rows != view_rows_) {
    full_clear(out);
    shown_cols_ = s.cols;
    shown_rows_ = s.rows;
    shown_scale_ = l.scale;
    view_cols_ = l.cols;
    view_rows_ = l.rows;
  } else if (view_.y != was.y && view_.x == was.x) {
    // The window moved up or down: moving the terminal's lines with it first is cheaper
    // when more of them then match (a picture drawn on past the bottom of the window).
    const int shift = view_.y - was.y;
    if (std::abs(shift) < l.rows &&
        cost_to_show(s, view_, shift, hidden_phase) < cost_to_show(s, view_, 0, hidden_phase))
      scroll_lines(shift, out);
  }
  // The copy is of the terminal, not of the model: after a move of the window, cells that
  // already show what they should are not sent again.
  has_blink_ = false;
  for (int y = 1; y <= l.rows; ++y) {
    const uint8_t* cell = cell_at(s, view_.x, view_.y + y - 1);
    uint16_t* shown = shown_ + (y - 1) * l.cols;
    for (int x = 1; x <= l.cols; ++x, cell += 2) {
      if (cell[1] & kBlinkBit) has_blink_ = true;
      const uint16_t want = wanted_cell(cell[0], cell[1], hidden_phase);
      if (shown[x - 1] == want) continue;
      put_cell(want, y, (x - 1) * l.scale + 1, shown, l.scale, out);
      shown[x - 1] = want;
    }
  }
  if (!blink_) has_blink_ = false;
  put_cursor(s, l.scale, out);
  bytes_sent_ += out.size() - start;
  return out.size() - start;
}

}  // namespace console
