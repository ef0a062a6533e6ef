/*
 * Draws bytes into the screen in the state's attribute: CR returns to column 1, LF feeds a line,
 * others become glyphs.
 */
#include "ansi_sys.h"
namespace console {
void ansi_sys_reset(AnsiSys& a) { a.attribute = kLightGreyOnBlack; }
void ansi_sys_write(AnsiSys& a, Screen& s, const uint8_t* d, size_t n, AnsiSysHost&) {
  for (size_t i = 0; i < n; ++i) {
    if (d[i] == '\r') s.cursor_x = 1;
    else if (d[i] == '\n') screen_line_feed(s, a.attribute);
    else screen_put_glyph(s, d[i], a.attribute);
  }
}
}  // namespace console
