// The screen operations of the console: modes, clearing, cursor, colours, writes at the
// cursor, whole-screen copies.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console_state.h"
#include "format_write.h"

namespace console {
namespace {

Screen& scr() { return state().screen; }

}  // namespace

// Doesn't service the console itself: putch and cwrite do that first, and act_on_break calls it
// directly once nothing more may be delivered. Backspace moves without erasing and stops at column
// 1.
void conio_write_byte(uint8_t c) {
  ConsoleState& st = state();
  Screen& s = st.screen;
  switch (c) {
    case '\r':
      s.cursor_x = 1;
      break;
    case '\n':
      screen_line_feed(s, s.attribute);
      break;
    case '\b':
      if (s.cursor_x > 1) --s.cursor_x;
      break;
    case '\a':
      ++s.beeps;
      if (st.backend) st.backend->beep();
      break;
    default:
      screen_put_glyph(s, c, s.attribute);
  }
}

void textmode(int mode) {
  service(false);
  Screen& s = scr();
  screen_set_mode(s, mode);
  // Back to the attribute the screen had under the cursor at program start; blink cleared.
  s.attribute = state().start_attribute & 0x7F;
  // The mode switch ran with the old attribute still set, so the screen is filled again in the
  // restored one.
  screen_fill(s, s.attribute);
}

void clrscr() {
  service(false);
  Screen& s = scr();
  screen_fill(s, s.attribute);
  s.cursor_x = 1;
  s.cursor_y = 1;
}

void clreol() {
  service(false);
  Screen& s = scr();
  screen_clear_to_eol(s, s.cursor_x, s.cursor_y, s.attribute);
}

void gotoxy(int x, int y) {
  service(false);
  Screen& s = scr();
  if (!on_screen(s, x, y)) return;  // ignored, not clamped
  s.cursor_x = x;
  s.cursor_y = y;
}

int wherex() {
  service(false);
  return scr().cursor_x;
}

int wherey() {
  service(false);
  return scr().cursor_y;
}

void textcolor(int c) {
  service(false);
  Screen& s = scr();
  uint8_t fg = static_cast<uint8_t>(c & 0x0F);
  // Colours from 16 up blink and lower ones clear blink: 20 on attribute 0x17 keeps background
  // 0x10, adds 0x04 and 0x80, giving 0x94.
  uint8_t blink = c >= 16 ? 0x80 : 0x00;
  s.attribute = static_cast<TextAttribute>((s.attribute & 0x70) | fg | blink);
}

void textbackground(int c) {
  service(false);
  Screen& s = scr();
  // Three bits fit below the blink bit, so 9 acts as 1: attribute 0x07 becomes 0x17.
  s.attribute = static_cast<TextAttribute>((s.attribute & 0x8F) | ((c & 0x07) << 4));
}

TextAttribute text_attribute() { return scr().attribute; }
void set_text_attribute(TextAttribute a) { scr().attribute = a; }

void putch(int c) {
  service(true);
  conio_write_byte(static_cast<uint8_t>(c));
}

// Services once, before the first byte, so no tick or key handler runs partway through the text.
// The length decides where it ends, so zero bytes are written too.
void cwrite(const char* s, size_t n) {
  service(true);
  for (size_t i = 0; i < n; ++i) conio_write_byte(static_cast<uint8_t>(s[i]));
}

void cputs(const char* s) { cwrite(s, std::strlen(s)); }

int cprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = format_write(cwrite, format, ap);
  va_end(ap);
  return n;
}

// The image must hold kVideoBytes with scratch, kImageBytes without; cursor and attribute stay
// unchanged.
void puttext(const uint8_t* image, bool with_scratch) {
  service(false);
  std::memcpy(scr().video, image, with_scratch ? kVideoBytes : kImageBytes);
}

void gettext(uint8_t* image, bool with_scratch) {
  service(false);
  std::memcpy(image, scr().video, with_scratch ? kVideoBytes : kImageBytes);
}

void set_cursor_shape(uint8_t start, uint8_t end) {
  service(false);
  scr().cursor_start = start;
  scr().cursor_end = end;
}

uint8_t& bios_video_control() { return scr().bios_video_control; }

}  // namespace console
