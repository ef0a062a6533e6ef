// Pixel fonts in TrueType form (Debian's fonts-pc): every pixel of the original font is a
// square of the outline grid. At the size where one such square is one pixel, FreeType's
// coverage of each pixel is all or nothing; the loader insists on that, so what it reads
// is the bitmap font itself and no rendering of it.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "cp437.h"
#include "font_files.h"

namespace console {
namespace {

constexpr unsigned char kFullCoverage = 255;
constexpr int kLeftmostBit = 8;

// FreeType's library and face, released on every way out.
struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::string code_point_name(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// The size in pixels an em must be for the font's ascender-to-descender cell to be
// `height` pixels, and the ascender in pixels; false when either is not whole.
bool pixel_size(FT_Face f, int height, FT_UInt& ppem, int& ascender) {
  const long cell = f->ascender - f->descender;
  if (cell <= 0) return false;
  const long em = static_cast<long>(f->units_per_EM) * height;
  if (em % cell != 0 || (static_cast<long>(f->ascender) * height) % cell != 0) return false;
  ppem = static_cast<FT_UInt>(em / cell);
  ascender = static_cast<int>(f->ascender * height / cell);
  return true;
}

// Copies the rendered glyph into `rows`; false with the reason when a pixel is partly
// covered or falls outside the cell.
bool copy_glyph(FT_GlyphSlot g, int width, int height, int ascender, uint16_t* rows,
                std::string& why) {
  const FT_Bitmap& bm = g->bitmap;
  for (unsigned j = 0; j < bm.rows; ++j)
    for (unsigned i = 0; i < bm.width; ++i) {
      const unsigned char v = bm.buffer[static_cast<long>(j) * bm.pitch + i];
      if (v == 0) continue;
      if (v != kFullCoverage) {
        why = "is not drawn in whole pixels";
        return false;
      }
      const int x = g->bitmap_left + static_cast<int>(i);
      const int y = ascender - g->bitmap_top + static_cast<int>(j);
      if (x < 0 || x >= width || y < 0 || y >= height) {
        why = "reaches outside its cell";
        return false;
      }
      rows[y] = static_cast<uint16_t>(rows[y] | 1u << (kLeftmostBit - x));
    }
  if ((g->advance.x >> 6) != width) {
    why = "is " + std::to_string(g->advance.x >> 6) + " pixels wide, not " + std::to_string(width);
    return false;
  }
  return true;
}

// Glyph `b` of code page 437 into `out`; U+0000 is blank and the no-break space falls back
// to the space, the two codes such fonts may leave out.
bool load_glyph(FT_Face f, int b, int ascender, GlyphFont& out, std::string& why) {
  const char32_t c = cp437_unicode(static_cast<uint8_t>(b));
  if (c == 0) return true;
  FT_UInt index = FT_Get_Char_Index(f, c);
  if (index == 0 && c == 0xA0) index = FT_Get_Char_Index(f, ' ');
  if (index == 0) {
    why = "has no glyph for " + code_point_name(c);
    return false;
  }
  if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0 ||
      f->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    why = "cannot draw " + code_point_name(c);
    return false;
  }
  if (!copy_glyph(f->glyph, out.width, out.height, ascender, out.rows[b], why)) {
    why = "its glyph for " + code_point_name(c) + " " + why;
    return false;
  }
  return true;
}

}  // namespace

bool font_load_truetype(const std::string& path, int width, int height, GlyphFont& out,
                        std::string& error) {
  Face ft;
  if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0) {
    error = "cannot open the font " + path;
    return false;
  }
  FT_UInt ppem = 0;
  int ascender = 0;
  const std::string cell = std::to_string(width) + "x" + std::to_string(height);
  if (!FT_IS_SCALABLE(ft.face) || !pixel_size(ft.face, height, ppem, ascender) ||
      FT_Set_Pixel_Sizes(ft.face, ppem, ppem) != 0) {
    error = "the font " + path + " cannot be used: it has no size of " + cell + " cells";
    return false;
  }
  out = GlyphFont{};
  out.width = width;
  out.height = height;
  std::string why;
  for (int b = 0; b < kFontGlyphs; ++b)
    if (!load_glyph(ft.face, b, ascender, out, why)) {
      error = "the font " + path + " cannot be used at " + cell + ": " + why;
      return false;
    }
  return true;
}

}  // namespace console
