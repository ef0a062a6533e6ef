// The screen in pixels, one pixel row at a time, so that a picture of any height needs
// only one row of memory.
#include "raster.h"

namespace console {
namespace {

constexpr uint8_t kForegroundBits = 0x0F, kBlinkBit = 0x80;
constexpr int kBackgroundShift = 4;
constexpr uint8_t kBackgroundBits = 0x07, kBrightBackgroundBits = 0x0F;
constexpr int kCursorLineMask = 0x1F;
constexpr int kBiosShapeLines = 8;     // programs set shapes for 8-line cells
constexpr int kTopShapeLast = 3;       // a shape ending this high stays at the top
constexpr int kRaisedUnderlineCell = 12;  // taller cells draw the underline one line up
constexpr int kLeftmostBit = 8;
constexpr uint16_t kAllColumns = 0x1FF;

// The 8-line shape (s, e) in a taller cell, as the VGA BIOS's cursor emulation placed it:
// a shape at the top stays; a tall one reaches the bottom (from the middle when it began
// below line 2); an underline keeps its thickness at the bottom.
void emulate_shape(int s, int e, int height, int& first, int& last) {
  const int bottom = height - 1;
  if (e <= kTopShapeLast) {
    first = s, last = e;
  } else if (s + 2 < e) {
    first = s > 2 ? height / 2 : s, last = bottom;
  } else {
    first = bottom - (e - s), last = bottom;
    if (height > kRaisedUnderlineCell) --first, --last;
  }
}

// The pixels of one glyph row, leftmost first; returns the end of them.
uint8_t* put_pixels(uint16_t bits, int width, uint8_t fg, uint8_t bg, uint8_t* out) {
  const uint8_t flip = fg ^ bg;
  for (int px = 0; px < width; ++px)
    out[px] = static_cast<uint8_t>(bg ^ (flip & -((bits >> (kLeftmostBit - px)) & 1)));
  return out + width;
}

// The same with every pixel `repeat` times.
uint8_t* put_wide_pixels(uint16_t bits, int width, uint8_t fg, uint8_t bg, int repeat, uint8_t* out) {
  const uint8_t flip = fg ^ bg;
  for (int px = 0; px < width; ++px) {
    const auto colour = static_cast<uint8_t>(bg ^ (flip & -((bits >> (kLeftmostBit - px)) & 1)));
    for (int k = 0; k < repeat; ++k) *out++ = colour;
  }
  return out;
}

}  // namespace

void cursor_rows(uint8_t start, uint8_t end, int height, int& first, int& last) {
  const int s = start & kCursorLineMask, e = end & kCursorLineMask;
  first = 0, last = -1;
  if ((start & kCursorHidden) || e < s) return;  // the VGA shows no cursor for these
  if (height > kBiosShapeLines && e < kBiosShapeLines) return emulate_shape(s, e, height, first, last);
  if (s >= height) return;
  first = s, last = e < height ? e : height - 1;
}

RasterScreen raster_screen_of(const Screen& s) {
  RasterScreen r;
  r.cells = s.video;
  r.cols = s.cols;
  r.rows = s.rows;
  r.short_font = s.rows > 25;
  r.double_width = s.cols < 80;
  r.cursor_x = s.cursor_x;
  r.cursor_y = s.cursor_y;
  r.cursor_start = s.cursor_start;
  r.cursor_end = s.cursor_end;
  r.bright_backgrounds = s.bright_backgrounds;
  return r;
}

bool raster_blink_shown(int64_t now_us) { return (now_us / kBlinkHalfPeriodUs) % 2 == 0; }
bool raster_cursor_shown(int64_t now_us) { return (now_us / kCursorBlinkHalfPeriodUs) % 2 == 0; }

Raster raster_begin(const RasterFonts& fonts, const RasterScreen& screen, const RasterStyle& style) {
  Raster r;
  r.style = style;
  if (r.style.scale < 1 || r.style.scale > kMaxRasterScale) r.style.scale = 1;  // a caller's slip
  const bool nine = style.font_width == 9;
  r.font = screen.short_font ? (nine ? &fonts.short9 : &fonts.short8) : (nine ? &fonts.tall9 : &fonts.tall8);
  r.screen = screen;
  r.cell_width = r.font->width * (screen.double_width ? 2 : 1);
  r.cell_height = r.font->height;
  r.width = screen.cols * r.cell_width * r.style.scale;
  r.height = screen.rows * r.cell_height * r.style.scale;
  const bool on = screen.cursor_x >= 1 && screen.cursor_x <= screen.cols && screen.cursor_y >= 1 &&
                  screen.cursor_y <= screen.rows;
  if (on && style.cursor_shown)
    cursor_rows(screen.cursor_start, screen.cursor_end, r.cell_height, r.cursor_top, r.cursor_bottom);
  return r;
}

void raster_row(const Raster& r, int y, uint8_t* out) {
  const RasterScreen& s = r.screen;
  const int glyph_y = y / r.style.scale;
  const int row = glyph_y / r.cell_height, line = glyph_y % r.cell_height;
  const uint8_t* cells = s.cells + static_cast<long>(row) * s.cols * 2;
  const bool cursor_line = row + 1 == s.cursor_y && line >= r.cursor_top && line <= r.cursor_bottom;
  const int repeat = r.style.scale * (s.double_width ? 2 : 1);
  const int width = r.font->width;
  // With bright backgrounds the blink bit is the background's fourth bit, and never hides.
  const uint8_t bg_bits = s.bright_backgrounds ? kBrightBackgroundBits : kBackgroundBits;
  const uint8_t hiding = s.bright_backgrounds || r.style.blink_shown ? 0 : kBlinkBit;
  for (int x = 0; x < s.cols; ++x) {
    const uint8_t ch = cells[x * 2], attr = cells[x * 2 + 1];
    const uint8_t fg = attr & kForegroundBits;
    const uint8_t bg = static_cast<uint8_t>((attr >> kBackgroundShift) & bg_bits);
    uint16_t bits = r.font->rows[ch][line];
    if (attr & hiding) bits = 0;
    if (cursor_line && x + 1 == s.cursor_x) bits = kAllColumns;  // in the cell's foreground
    out = repeat == 1 ? put_pixels(bits, width, fg, bg, out) : put_wide_pixels(bits, width, fg, bg, repeat, out);
  }
}

}  // namespace console
