#include "raster.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "font_files.h"  // the two font readers, tried on the installed fonts

using namespace console;

namespace {

constexpr char kVga8[] = "/usr/share/fonts/pc/Px_IBM_VGA8.ttf";
constexpr char kVga9[] = "/usr/share/fonts/pc/Px_IBM_VGA9.ttf";
constexpr char kBios[] = "/usr/share/fonts/pc/Px_IBM_BIOS.ttf";

// The row of a glyph as text, '#' for ink, `width` columns.
std::string row_text(uint16_t row, int width) {
  std::string s;
  for (int x = 0; x < width; ++x) s += (row >> (8 - x) & 1) ? '#' : '.';
  return s;
}

// Fonts where every glyph is a left half (the four left columns of eight) over the top
// half of the cell, so a row shows where a cell's glyph, its ninth column and its
// doubling fall.
RasterFonts& half_block_fonts() {
  static RasterFonts fonts;
  static bool made = false;
  if (made) return fonts;
  for (GlyphFont* f : {&fonts.tall8, &fonts.short8}) {
    f->height = f == &fonts.tall8 ? kTallGlyphRows : kShortGlyphRows;
    for (auto& glyph : f->rows)
      for (int y = 0; y < f->height / 2; ++y) glyph[y] = 0xF0 << 1;
  }
  fonts.tall8.rows[0xC4][0] = fonts.short8.rows[0xC4][0] = 0xFF << 1;  // a line across
  font_widen_to_nine(fonts.tall8, fonts.tall9);
  font_widen_to_nine(fonts.short8, fonts.short9);
  made = true;
  return fonts;
}

// Pixel row `y` of a drawing as text: a letter a palette number (a = 0).
std::string pixels_text(const Raster& r, int y) {
  std::vector<uint8_t> row(static_cast<size_t>(r.width));
  raster_row(r, y, row.data());
  std::string s;
  for (uint8_t p : row) s += static_cast<char>('a' + p);
  return s;
}

}  // namespace

// Every installed pixel font comes out of FreeType in whole pixels inside its cell, at
// the size where a square of its grid is a pixel; at another size it is refused.
TEST(RasterFonts, TrueTypeGlyphsAreWholePixels) {
  const struct {
    const char* path;
    int width, height;
    bool loads;
  } cases[] = {
      {kVga8, 8, 16, true}, {kVga9, 9, 16, true},  {kBios, 8, 8, true},
      {kVga8, 8, 8, false}, {kVga8, 9, 16, false}, {kBios, 8, 16, false},
  };
  for (const auto& c : cases) {
    if (access(c.path, R_OK) != 0) GTEST_SKIP() << c.path << " not installed (fonts-pc)";
    static GlyphFont f;
    std::string error;
    const bool loaded = font_load_truetype(c.path, c.width, c.height, f, error);
    EXPECT_EQ(loaded, c.loads) << c.path << " " << c.width << "x" << c.height << ": " << error;
    if (!loaded) {
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
      continue;
    }
    int inked = 0;
    for (int g = 0; g < kFontGlyphs; ++g)
      for (int y = 0; y < kTallGlyphRows; ++y) {
        if (y >= c.height) {
          EXPECT_EQ(f.rows[g][y], 0) << c.path << " glyph " << g;
        }
        if (c.width == 8) {
          EXPECT_EQ(f.rows[g][y] & 1, 0) << c.path << " glyph " << g;
        }
        inked += f.rows[g][y] != 0;
      }
    EXPECT_GT(inked, 1000) << c.path;  // the glyphs were drawn, not left blank
  }
}

// Glyphs checked by hand against the VGA and BIOS fonts, in the fonts the raster loads.
TEST(RasterFonts, HandCheckedGlyphs) {
  if (access(kVga8, R_OK) != 0 || access(kBios, R_OK) != 0) GTEST_SKIP() << "fonts-pc not installed";
  static RasterFonts fonts;
  std::string error;
  ASSERT_TRUE(raster_fonts_load(fonts, "", error)) << error;
  EXPECT_EQ(fonts.tall_source, kVga8);
  EXPECT_EQ(fonts.short_source, kBios);
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(row_text(fonts.tall9.rows[0xDB][y], 9), "#########") << "full block, row " << y;
    EXPECT_EQ(row_text(fonts.tall9.rows[0xB3][y], 9), "...##....") << "0xB3, row " << y;
    EXPECT_EQ(row_text(fonts.tall9.rows[0xC4][y], 9), y == 7 ? "#########" : ".........")
        << "0xC4, row " << y;
  }
  const char* vga_a[16] = {"........", "........", "...#....", "..###...", ".##.##..", "##...##.",
                           "##...##.", "#######.", "##...##.", "##...##.", "##...##.", "##...##.",
                           "........", "........", "........", "........"};
  const char* bios_a[8] = {"..##....", ".####...", "##..##..", "##..##..",
                           "######..", "##..##..", "##..##..", "........"};
  for (int y = 0; y < 16; ++y) EXPECT_EQ(row_text(fonts.tall8.rows['A'][y], 8), vga_a[y]) << y;
  for (int y = 0; y < 8; ++y) EXPECT_EQ(row_text(fonts.short8.rows['A'][y], 8), bios_a[y]) << y;
}

// The ninth column repeats the eighth for 0xC0-0xDF only; whatever a 9-wide font had there
// for the other codes is blank.
TEST(RasterFonts, NinthColumnRule) {
  static GlyphFont eight, nine;
  for (auto& glyph : eight.rows) glyph[0] = 0x100 | 0x1, glyph[1] = 0x100 | 0x2;
  font_widen_to_nine(eight, nine);
  EXPECT_EQ(nine.width, 9);
  const struct {
    int glyph;
    bool repeated;
  } cases[] = {{0x00, false}, {0xB3, false}, {0xBF, false}, {0xC0, true},
               {0xC4, true},  {0xDF, true},  {0xE0, false}, {0xFF, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(nine.rows[c.glyph][0], 0x100) << std::hex << c.glyph;  // a stray ninth bit cleared
    EXPECT_EQ(nine.rows[c.glyph][1], c.repeated ? 0x103 : 0x102) << std::hex << c.glyph;
  }
}

// The size of the whole screen in every mode, font width and scale: the VGA's 720x400.
TEST(Raster, ModeGeometry) {
  const struct {
    int mode, font_width, scale, width, height, cell_width, cell_height;
  } cases[] = {
      {3, 9, 1, 720, 400, 9, 16},   {3, 8, 1, 640, 400, 8, 16},  {1, 9, 1, 720, 400, 18, 16},
      {0, 8, 1, 640, 400, 16, 16},  {256, 9, 1, 720, 400, 18, 8}, {256, 8, 1, 640, 400, 16, 8},
      {3, 9, 2, 1440, 800, 9, 16},  {3, 8, 8, 5120, 3200, 8, 16},
  };
  for (const auto& c : cases) {
    Screen s;
    screen_set_mode(s, c.mode);
    RasterStyle style;
    style.font_width = c.font_width;
    style.scale = c.scale;
    const Raster r = raster_begin(half_block_fonts(), raster_screen_of(s), style);
    EXPECT_EQ(r.width, c.width) << "mode " << c.mode << " width " << c.font_width;
    EXPECT_EQ(r.height, c.height) << "mode " << c.mode << " width " << c.font_width;
    EXPECT_EQ(r.cell_width, c.cell_width) << "mode " << c.mode;
    EXPECT_EQ(r.cell_height, c.cell_height) << "mode " << c.mode;
  }
}

// The pixels of the first cells: the glyph and its ninth column, doubled in 40 columns and
// by the scale, in the foreground and background of the attribute; blinking cells show
// their background in the hidden phase.
TEST(Raster, CellPixels) {
  const struct {
    const char* name;
    int mode, font_width, scale;
    uint8_t glyph, attr;
    bool blink_shown;
    int y;
    const char* first_pixels;  // of the first two cells
  } cases[] = {
      {"glyph, ninth column blank", 3, 9, 1, 'A', 0x1E, true, 0, "oooobbbbboooobbbbb"},
      {"below the glyph", 3, 9, 1, 'A', 0x1E, true, 8, "bbbbbbbbbbbbbbbbbb"},
      {"line code, ninth repeated", 3, 9, 1, 0xC4, 0x1E, true, 0, "oooooooooooooooooo"},
      {"line code, 8 wide", 3, 8, 1, 0xC4, 0x1E, true, 0, "oooooooooooooooo"},
      {"40 columns doubled", 1, 9, 1, 'A', 0x4F, true, 0, "ppppppppeeeeeeeeeepppppppp"},
      {"scale 2", 3, 8, 2, 'A', 0x07, true, 1, "hhhhhhhhaaaaaaaahhhh"},
      {"scale 2, below the glyph", 3, 8, 2, 'A', 0x07, true, 16, "aaaaaaaaaaaaaaaa"},
      {"50 rows, 8x8", 256, 9, 1, 'A', 0x02, true, 3, "ccccccccaaaaaaaaaacc"},
      {"50 rows, below the glyph", 256, 9, 1, 'A', 0x02, true, 4, "aaaaaaaaaaaaaaaaaaaa"},
      {"blink shown", 3, 8, 1, 'A', 0x9E, true, 0, "oooobbbboooobbbb"},
      {"blink hidden", 3, 8, 1, 'A', 0x9E, false, 0, "bbbbbbbbbbbbbbbb"},
  };
  for (const auto& c : cases) {
    Screen s;
    screen_set_mode(s, c.mode);
    s.cursor_start = kCursorHidden;
    for (int x = 1; x <= 2; ++x) cell_at(s, x, 1)[0] = c.glyph, cell_at(s, x, 1)[1] = c.attr;
    RasterStyle style;
    style.font_width = c.font_width;
    style.scale = c.scale;
    style.blink_shown = c.blink_shown;
    const Raster r = raster_begin(half_block_fonts(), raster_screen_of(s), style);
    const std::string want = c.first_pixels;
    EXPECT_EQ(pixels_text(r, c.y).substr(0, want.size()), want) << c.name;
  }
}

// The cursor's glyph rows for the shapes programs set, as the VGA BIOS placed them in
// 16-line and 8-line cells; the start line's bit 5, or an end above the start, hides it.
TEST(Raster, CursorShape) {
  const struct {
    uint8_t start, end;
    int height, first, last;
  } cases[] = {
      {6, 7, 16, 13, 14},  {6, 7, 8, 6, 7},     {0, 7, 16, 0, 15},   {0, 7, 8, 0, 7},
      {4, 7, 16, 8, 15},   {5, 7, 16, 12, 14},  {0, 2, 16, 0, 2},    {13, 14, 16, 13, 14},
      {14, 20, 16, 14, 15}, {0x20, 0, 16, 0, -1}, {0x26, 7, 16, 0, -1}, {7, 6, 16, 0, -1},
  };
  for (const auto& c : cases) {
    int first = -9, last = -9;
    cursor_rows(c.start, c.end, c.height, first, last);
    EXPECT_EQ(first, c.first) << int(c.start) << "," << int(c.end) << " in " << c.height;
    EXPECT_EQ(last, c.last) << int(c.start) << "," << int(c.end) << " in " << c.height;
  }
}

// The cursor is drawn over its cell's glyph rows in the cell's foreground, only in its
// shown phase; the blink phases alternate as the VGA's, the cursor's twice as fast.
TEST(Raster, CursorAndBlinkPhases) {
  Screen s;
  screen_set_mode(s, 3);
  s.cursor_x = 2;
  s.cursor_y = 1;
  cell_at(s, 2, 1)[1] = 0x1E;
  for (bool shown : {true, false}) {
    RasterStyle style;
    style.font_width = 8;
    style.cursor_shown = shown;
    const Raster r = raster_begin(half_block_fonts(), raster_screen_of(s), style);
    for (int y = 12; y <= 15; ++y) {
      const bool on = shown && (y == 13 || y == 14);
      EXPECT_EQ(pixels_text(r, y).substr(8, 8), on ? "oooooooo" : "bbbbbbbb") << shown << " " << y;
      EXPECT_EQ(pixels_text(r, y).substr(0, 8), "aaaaaaaa") << "the cell before, row " << y;
    }
  }
  EXPECT_TRUE(raster_blink_shown(0));
  EXPECT_TRUE(raster_blink_shown(kBlinkHalfPeriodUs - 1));
  EXPECT_FALSE(raster_blink_shown(kBlinkHalfPeriodUs));
  EXPECT_TRUE(raster_blink_shown(2 * kBlinkHalfPeriodUs));
  EXPECT_TRUE(raster_cursor_shown(kCursorBlinkHalfPeriodUs - 1));
  EXPECT_FALSE(raster_cursor_shown(kCursorBlinkHalfPeriodUs));
  EXPECT_TRUE(raster_cursor_shown(kBlinkHalfPeriodUs));
}

// With bright backgrounds bit 7 of the attribute is the background's intensity, in both
// blink phases; without, it blinks and the background is bits 4-6 alone.
TEST(Raster, BrightBackgrounds) {
  Screen s;
  screen_set_mode(s, 3);
  cell_at(s, 1, 1)[0] = 'A';
  cell_at(s, 1, 1)[1] = 0xCE;  // yellow on red, blink bit set
  s.cursor_x = 0;
  const struct {
    bool bright, blink_shown;
    const char* top, *bottom;  // the cell's glyph row 0 and 15 (the glyph's lower half)
  } cases[] = {
      {true, true, "oooommmm", "mmmmmmmm"},   // yellow on light red, shown
      {true, false, "oooommmm", "mmmmmmmm"},  // the same: nothing blinks
      {false, true, "ooooeeee", "eeeeeeee"},  // yellow on red
      {false, false, "eeeeeeee", "eeeeeeee"}, // hidden
  };
  for (const auto& c : cases) {
    s.bright_backgrounds = c.bright;
    RasterStyle style;
    style.font_width = 8;
    style.blink_shown = c.blink_shown;
    style.cursor_shown = false;
    const Raster r = raster_begin(half_block_fonts(), raster_screen_of(s), style);
    EXPECT_EQ(pixels_text(r, 0).substr(0, 8), c.top) << c.bright << c.blink_shown;
    EXPECT_EQ(pixels_text(r, 15).substr(0, 8), c.bottom) << c.bright << c.blink_shown;
  }
}
