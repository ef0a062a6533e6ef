// The text screen as the VGA drew it, in pixels: its fonts (9x16 cells for 25 rows, 9x8
// for 50, 8 pixels wide where asked), 40-column modes at double width, the blink phase and
// the cursor. Every picture of the screen (a PNG, a terminal image) draws through here, so
// they are one drawing. Pixels are palette numbers 0-15 (vga_palette.h gives the colours).
#pragma once

#include <cstdint>
#include <string>

#include "screen.h"

namespace console {

constexpr int kFontGlyphs = 256;
constexpr int kTallGlyphRows = 16, kShortGlyphRows = 8;
constexpr int kMaxRasterScale = 8;
// The VGA blinks at 70 frames per second / 32: 16 frames shown, 16 hidden; the cursor
// twice as fast.
constexpr int64_t kBlinkHalfPeriodUs = 228571;
constexpr int64_t kCursorBlinkHalfPeriodUs = kBlinkHalfPeriodUs / 2;

// 256 glyphs in code page 437 order; each row a bit mask, the leftmost pixel in bit 8
// (the ninth column, bit 0, is used only by a 9-wide font).
struct GlyphFont {
  int width = 8;  // 8 or 9
  int height = kTallGlyphRows;
  uint16_t rows[kFontGlyphs][kTallGlyphRows] = {};
};

// The fonts the VGA drew text with: 8x16 and 9x16 for the 25-row modes, 8x8 and 9x8 for
// the 50-row mode.
struct RasterFonts {
  GlyphFont tall8, tall9, short8, short9;
  std::string tall_source, short_source;  // the files they were read from
};

// Reads the fonts: the IBM VGA and BIOS TrueType fonts of Debian's fonts-pc (and
// fonts-pc-extra), else console-data's 8x16 PSF font (and its 8x8 code page 865 one, the
// nearest to 437 it has). `tall_path`, when not empty, names the 8x16 font instead (PSF or
// TrueType), and the 9-wide one is made from it. False with the reason when no 8x16 font
// can be read; without an 8x8 font the 50-row mode takes every other row of the 8x16.
bool raster_fonts_load(RasterFonts& fonts, const std::string& tall_path, std::string& error);

// The ninth column as the VGA made it from the eighth: repeated for the line-drawing codes
// 0xC0-0xDF, blank for all others. Makes `nine` (9 wide) from `eight` (8 wide).
void font_widen_to_nine(const GlyphFont& eight, GlyphFont& nine);

// What to draw: cells (character, attribute) row by row, any number of rows.
struct RasterScreen {
  const uint8_t* cells = nullptr;
  int cols = 80, rows = 25;
  bool short_font = false;    // the 8x8 font of the 50-row mode
  bool double_width = false;  // a 40-column mode: every pixel twice as wide
  int cursor_x = 0, cursor_y = 0;  // 1-based; 0: no cursor drawn
  uint8_t cursor_start = kDefaultCursorStart, cursor_end = kDefaultCursorEnd;
  bool bright_backgrounds = false;  // bit 7 is the background's intensity: nothing blinks
};

// How to draw it.
struct RasterStyle {
  int font_width = 9;  // 8 or 9
  int scale = 1;       // 1 - kMaxRasterScale, every pixel a square of this side
  bool blink_shown = true;   // blinking cells show their glyph (else their background);
                             // with bright backgrounds no cell blinks
  bool cursor_shown = true;  // the cursor's blink phase: drawn or not
};

// The screen model as a RasterScreen: its mode's font and width, its cursor.
RasterScreen raster_screen_of(const Screen& s);

// The blink phases at time `now_us`, the phase of blinking characters and the cursor's.
bool raster_blink_shown(int64_t now_us);
bool raster_cursor_shown(int64_t now_us);

// One drawing: the fonts it uses and its size in pixels.
struct Raster {
  const GlyphFont* font = nullptr;
  RasterScreen screen;
  RasterStyle style;
  int cell_width = 9, cell_height = 16;  // pixels a cell before scaling
  int width = 0, height = 0;             // pixels of the whole picture, scaled
  int cursor_top = 0, cursor_bottom = -1;  // glyph rows the cursor covers
};

// Sets up the drawing of `screen` in `style` with `fonts` (which must outlive it).
// A font width other than 9 draws 8 wide; a scale out of bounds draws at 1.
Raster raster_begin(const RasterFonts& fonts, const RasterScreen& screen, const RasterStyle& style);
// Pixel row `y` (0 - height-1): `width` palette numbers into `out`.
void raster_row(const Raster& r, int y, uint8_t* out);
// The glyph rows (first, last) a BIOS cursor shape covers in a cell `height` rows high,
// as the VGA BIOS scaled the 8-line shapes programs set for taller cells; last < first
// when it shows nothing.
void cursor_rows(uint8_t start, uint8_t end, int height, int& first, int& last);

}  // namespace console
