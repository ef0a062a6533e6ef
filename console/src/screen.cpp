/*
 * Holds the text screen as character and attribute byte pairs, row by row; a line feed on the
 * bottom row scrolls the rest up and blanks the freed row.
 */
#include "screen.h"

#include <cstring>

namespace console {

ModeGeometry mode_geometry(int mode) {
  switch (mode) {
    case 0:
    case 1:
      return {mode, 40, 25};
    case 256:
      return {mode, 40, 50};
    case 2:
    case 3:
    case 7:
      return {mode, 80, 25};
    default:
      // Any other number becomes mode 3, which is also what the screen then records.
      return {3, 80, 25};
  }
}

void screen_set_mode(Screen& s, int mode) {
  ModeGeometry g = mode_geometry(mode);
  s.mode = g.mode;
  s.cols = g.cols;
  s.rows = g.rows;
  screen_fill(s, kLightGreyOnBlack);
  s.cursor_x = 1;
  s.cursor_y = 1;
}

void screen_fill(Screen& s, TextAttribute attr) {
  for (int i = 0; i < s.cols * s.rows; ++i) {
    s.video[2 * i] = kBlank;
    s.video[2 * i + 1] = attr;
  }
}

void screen_clear_to_eol(Screen& s, int x, int y, TextAttribute attr) {
  if (!on_screen(s, x, y)) return;
  uint8_t* c = cell_at(s, x, y);
  for (int i = x; i <= s.cols; ++i, c += 2) {
    c[0] = kBlank;
    c[1] = attr;
  }
}

void screen_scroll_up(Screen& s, TextAttribute attr) {
  const size_t row_bytes = static_cast<size_t>(s.cols) * 2;
  // The ranges overlap, hence memmove; an 80 by 25 screen moves 24 rows, 3840 bytes.
  std::memmove(s.video, s.video + row_bytes, row_bytes * static_cast<size_t>(s.rows - 1));
  screen_clear_to_eol(s, 1, s.rows, attr);
  ++s.scrolls;
}

void screen_line_feed(Screen& s, TextAttribute attr) {
  if (s.cursor_y >= s.rows) {
    // Also pulls back a cursor that was below the last row.
    s.cursor_y = s.rows;
    screen_scroll_up(s, attr);
  } else {
    ++s.cursor_y;
  }
}

}  // namespace console
