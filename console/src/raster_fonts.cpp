// Which fonts the raster draws with, and where they are found at run time.
#include <unistd.h>

#include "font_files.h"
#include "raster.h"

namespace console {
namespace {

// Debian's fonts-pc (the VGA fonts) and fonts-pc-extra (the BIOS 8x8 font).
constexpr char kVga8x16[] = "/usr/share/fonts/pc/Px_IBM_VGA8.ttf";
constexpr char kVga9x16[] = "/usr/share/fonts/pc/Px_IBM_VGA9.ttf";
constexpr char kBios8x8[] = "/usr/share/fonts/pc/Px_IBM_BIOS.ttf";
// console-data: the 8x16 font in code page 437, and the 8x8 one of code page 865, which
// differs from 437 only in three glyphs (0x9B, 0x9D, 0xAF).
constexpr char kConsole8x16[] = "/usr/share/consolefonts/default8x16.psf.gz";
constexpr char kConsole8x8[] = "/usr/share/consolefonts/cp865-8x8.psf.gz";
constexpr int kFirstLineCode = 0xC0, kLastLineCode = 0xDF;
constexpr uint16_t kEighthColumn = 1u << 1, kNinthColumn = 1u;

bool readable(const char* path) { return access(path, R_OK) == 0; }

// A font file in whichever form it is.
bool load_any(const std::string& path, int width, int height, GlyphFont& out, std::string& error) {
  if (font_file_is_psf(path)) {
    if (width != 8) {
      error = "the font " + path + " is a PSF font, 8 pixels wide";
      return false;
    }
    return font_load_psf(path, height, out, error);
  }
  return font_load_truetype(path, width, height, out, error);
}

// Every other row of the 8x16 font, for the 50-row mode when no 8x8 font is found.
void halve_rows(const GlyphFont& tall, GlyphFont& out) {
  out = GlyphFont{};
  out.width = tall.width;
  out.height = kShortGlyphRows;
  for (int g = 0; g < kFontGlyphs; ++g)
    for (int y = 0; y < kShortGlyphRows; ++y) out.rows[g][y] = tall.rows[g][2 * y];
}

void load_short(RasterFonts& fonts) {
  std::string ignored;
  if (readable(kBios8x8) && font_load_truetype(kBios8x8, 8, kShortGlyphRows, fonts.short8, ignored))
    fonts.short_source = kBios8x8;
  else if (readable(kConsole8x8) && font_load_psf(kConsole8x8, kShortGlyphRows, fonts.short8, ignored))
    fonts.short_source = kConsole8x8;
  else
    halve_rows(fonts.tall8, fonts.short8), fonts.short_source = fonts.tall_source;
  font_widen_to_nine(fonts.short8, fonts.short9);
}

}  // namespace

void font_widen_to_nine(const GlyphFont& eight, GlyphFont& nine) {
  if (&nine != &eight) nine = eight;
  nine.width = 9;
  for (int g = 0; g < kFontGlyphs; ++g) {
    const bool line = g >= kFirstLineCode && g <= kLastLineCode;
    for (int y = 0; y < nine.height; ++y) {
      uint16_t& row = nine.rows[g][y];
      row = static_cast<uint16_t>(row & ~kNinthColumn);
      if (line && (row & kEighthColumn)) row |= kNinthColumn;
    }
  }
}

bool raster_fonts_load(RasterFonts& fonts, const std::string& tall_path, std::string& error) {
  if (!tall_path.empty()) {
    if (!load_any(tall_path, 8, kTallGlyphRows, fonts.tall8, error)) return false;
    fonts.tall_source = tall_path;
    font_widen_to_nine(fonts.tall8, fonts.tall9);
  } else if (readable(kVga8x16)) {
    if (!font_load_truetype(kVga8x16, 8, kTallGlyphRows, fonts.tall8, error)) return false;
    fonts.tall_source = kVga8x16;
    // The 9-dot VGA font redraws a few glyphs for the wider cell; its ninth column still
    // follows the hardware's rule.
    if (!readable(kVga9x16) || !font_load_truetype(kVga9x16, 9, kTallGlyphRows, fonts.tall9, error))
      fonts.tall9 = fonts.tall8;
    font_widen_to_nine(fonts.tall9, fonts.tall9);
  } else {
    if (!font_load_psf(kConsole8x16, kTallGlyphRows, fonts.tall8, error)) {
      error += " (install the Debian package fonts-pc, or console-data)";
      return false;
    }
    fonts.tall_source = kConsole8x16;
    font_widen_to_nine(fonts.tall8, fonts.tall9);
  }
  load_short(fonts);
  return true;
}

}  // namespace console
