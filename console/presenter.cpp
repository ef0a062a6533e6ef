#include "presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cp437.h"

namespace console {
namespace {

constexpr uint16_t kUnknownCell = 0xFFFF;  // never equal to a shown cell (attribute < 0x80)
constexpr uint8_t kBlinkBit = 0x80;
constexpr int kWideModeCols = 40;          // modes this narrow may take two columns a cell
constexpr int kMaxRewriteGap = 4;          // unchanged cells re-sent rather than skipped
constexpr int kCursorLineMask = 0x1F;
constexpr int kBlockMinLines = 3;          // a cursor this tall (of 8 lines) is a block
constexpr int kStyleBlinkingBlock = 1, kStyleBlinkingUnderline = 3;  // DECSCUSR

const char kClear[] = "\x1b[0m\x1b[H\x1b[2J";
const char kShowCursor[] = "\x1b[?25h";
const char kHideCursor[] = "\x1b[?25l";

bool is_blank(uint8_t g) { return g == ' ' || g == 0x00 || g == 0xFF; }

// What a cell should show: blank cells keep only their background, whose foreground
// cannot be seen; blinking cells in their hidden phase are blanks.
uint16_t wanted_cell(uint8_t g, uint8_t a, bool hidden_phase) {
  if ((a & kBlinkBit) && hidden_phase) g = ' ';
  a &= ~kBlinkBit;
  if (is_blank(g)) return static_cast<uint16_t>(' ' | (a & 0x70) << 8);
  return static_cast<uint16_t>(g | a << 8);
}

void put_num(std::string& out, int v) {
  char buf[12];
  int n = std::snprintf(buf, sizeof buf, "%d", v);
  out.append(buf, static_cast<size_t>(n));
}

// The DECSCUSR style for a BIOS cursor shape: tall cursors as a block, the usual two
// bottom lines as an underline; both blink, as the VGA cursor does.
int cursor_style(uint8_t start, uint8_t end) {
  int s = start & kCursorLineMask, e = end & kCursorLineMask;
  if (e < s || e - s + 1 >= kBlockMinLines) return kStyleBlinkingBlock;
  return kStyleBlinkingUnderline;
}

}  // namespace

Presenter::Presenter(ColourDepth depth, bool blink) : depth_(depth), blink_(blink) {
  std::fill(shown_, shown_ + kMaxCells, kUnknownCell);
}

void Presenter::resize(int term_cols, int term_rows) {
  term_cols_ = term_cols > 0 ? term_cols : 80;
  term_rows_ = term_rows > 0 ? term_rows : 25;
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

// The message for a terminal smaller than the mode, centred, cursor hidden.
void Presenter::show_too_small(const Screen& s, std::string& out) {
  full_clear(out);
  char need[64], full[128];
  std::snprintf(need, sizeof need, "need %dx%d, have %dx%d", s.cols, s.rows, term_cols_, term_rows_);
  std::snprintf(full, sizeof full, "Terminal too small: %s", need);
  const char* text = static_cast<int>(std::strlen(full)) <= term_cols_ ? full : need;
  int len = static_cast<int>(std::strlen(text));
  if (len > term_cols_) len = term_cols_;
  move_to((term_rows_ + 1) / 2, (term_cols_ - len) / 2 + 1, out);
  out.append(text, static_cast<size_t>(len));
  col_ = 0;
  out.append(kHideCursor, sizeof kHideCursor - 1);
  cursor_visible_ = 0;
  message_shown_ = true;
  shown_cols_ = s.cols;
  shown_rows_ = s.rows;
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
  int f = (fg >= 0 && fg != fg_) ? fg : -1;
  int b = (bg != bg_) ? bg : -1;
  char buf[kMaxSgrBytes];
  out.append(buf, sgr_append(buf, f, b, depth_));
  if (f >= 0) fg_ = f;
  if (b >= 0) bg_ = b;
}

// Puts the terminal cursor where the model has it, with its shape, or hides it.
void Presenter::put_cursor(const Screen& s, int scale, std::string& out) {
  bool visible = !(s.cursor_start & kCursorHidden) && on_screen(s, s.cursor_x, s.cursor_y);
  if (!visible) {
    if (cursor_visible_ != 0) out.append(kHideCursor, sizeof kHideCursor - 1);
    cursor_visible_ = 0;
    return;
  }
  int style = cursor_style(s.cursor_start, s.cursor_end);
  if (style != cursor_style_) {
    out += "\x1b[";
    put_num(out, style);
    out += " q";
    cursor_style_ = style;
  }
  move_to(s.cursor_y, (s.cursor_x - 1) * scale + 1, out);
  if (cursor_visible_ != 1) out.append(kShowCursor, sizeof kShowCursor - 1);
  cursor_visible_ = 1;
}

size_t Presenter::present(const Screen& s, int64_t now_us, std::string& out) {
  const size_t start = out.size();
  if (term_cols_ < s.cols || term_rows_ < s.rows) {
    has_blink_ = false;
    if (!valid_ || !message_shown_ || shown_cols_ != s.cols || shown_rows_ != s.rows)
      show_too_small(s, out);
    bytes_sent_ += out.size() - start;
    return out.size() - start;
  }
  const int scale = (s.cols <= kWideModeCols && term_cols_ >= 2 * s.cols) ? 2 : 1;
  if (!valid_ || message_shown_ || s.cols != shown_cols_ || s.rows != shown_rows_ ||
      scale != shown_scale_) {
    full_clear(out);
    shown_cols_ = s.cols;
    shown_rows_ = s.rows;
    shown_scale_ = scale;
  }

  const bool hidden_phase = blink_ && (now_us / kBlinkHalfPeriodUs) % 2 == 1;
  has_blink_ = false;
  for (int y = 1; y <= s.rows; ++y) {
    const uint8_t* cell = cell_at(s, 1, y);
    uint16_t* shown = shown_ + (y - 1) * s.cols;
    for (int x = 1; x <= s.cols; ++x, cell += 2) {
      if (cell[1] & kBlinkBit) has_blink_ = true;
      const uint16_t want = wanted_cell(cell[0], cell[1], hidden_phase);
      if (shown[x - 1] == want) continue;
      const uint8_t g = want & 0xFF, a = want >> 8;
      const int col = (x - 1) * scale + 1;
      // A short gap of unchanged ASCII cells in the current colours is cheaper to send
      // again than to jump over.
      if (row_ == y && col_ > 0 && scale == 1 && col > col_ && col - col_ <= kMaxRewriteGap) {
        bool same = true;
        for (int c = col_; c < col && same; ++c) {
          uint16_t v = shown[c - 1];
          const int vg = v & 0xFF;
          same = v != kUnknownCell && vg >= 0x20 && vg < 0x7F && (v >> 12) == bg_ &&
                 (vg == ' ' || (v >> 8 & 0x0F) == fg_);
        }
        if (same) {
          for (int c = col_; c < col; ++c) out += static_cast<char>(shown[c - 1] & 0xFF);
          col_ = col;
        }
      }
      move_to(y, col, out);
      set_colours(is_blank(g) ? -1 : (a & 0x0F), a >> 4, out);
      out.append(cp437_utf8(g), static_cast<size_t>(cp437_utf8_len(g)));
      if (scale == 2) out += ' ';
      col_ += scale;
      if (col_ > term_cols_) col_ = 0;  // at the margin the column is not to be trusted
      shown[x - 1] = want;
    }
  }
  if (!blink_) has_blink_ = false;
  put_cursor(s, scale, out);
  bytes_sent_ += out.size() - start;
  return out.size() - start;
}

}  // namespace console
