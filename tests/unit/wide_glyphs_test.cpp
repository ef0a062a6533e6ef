#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "raster.h"
#include "wide_glyphs.h"

using namespace console;

namespace {

// Ink of a 4x4-pixel block of an 8x16 glyph half, or of half of a glyph drawn twice as
// wide: how dark that part looks from a normal distance, so that a shade counts by its
// density and not by where its dots fall.
using Blocks = int[4][2];

void glyph_blocks(const uint8_t* glyph, Blocks out) {
  for (int by = 0; by < 4; ++by)
    for (int bx = 0; bx < 2; ++bx) {
      int ink = 0;
      for (int y = by * 4; y < by * 4 + 4; ++y)
        for (int x = bx * 4; x < bx * 4 + 4; ++x) ink += glyph[y] >> (7 - x) & 1;
      out[by][bx] = ink;
    }
}

// The left (`half` 0) or right half of `glyph` widened to 16 pixels, as an 8x16 glyph.
void widened_half(const uint8_t* glyph, int half, uint8_t out[16]) {
  for (int y = 0; y < 16; ++y) {
    out[y] = 0;
    for (int x = 0; x < 8; ++x)
      if (glyph[y] >> (7 - (half * 4 + x / 2)) & 1) out[y] |= static_cast<uint8_t>(0x80 >> x);
  }
}

int distance(const uint8_t* a, const uint8_t* b) {
  Blocks ba, bb;
  glyph_blocks(a, ba);
  glyph_blocks(b, bb);
  int d = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) d += std::abs(ba[y][x] - bb[y][x]);
  return d;
}

}  // namespace

// A 40-column cell is drawn as two terminal cells. Against the VGA font, the pair looks
// like the glyph drawn twice as wide (each half as the widened glyph's half) at least as
// closely as the glyph and a blank do, and closer wherever the table gives a pair of its
// own; full and half blocks, shades and straight lines exactly so.
TEST(WideGlyphs, PairsShowTheWidenedGlyph) {
  static RasterFonts fonts;
  std::string error;
  if (!raster_fonts_load(fonts, "", error)) GTEST_SKIP() << "no VGA font: " << error;
  uint8_t font[256][16];
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < 16; ++y) font[g][y] = static_cast<uint8_t>(fonts.tall8.rows[g][y] >> 1);
  auto glyph = [&](uint8_t g) { return font[g]; };
  for (int g = 0; g < 256; ++g) {
    const auto c = static_cast<uint8_t>(g);
    uint8_t left[16], right[16];
    widened_half(glyph(c), 0, left);
    widened_half(glyph(c), 1, right);
    const GlyphPair p = wide_glyph_pair(c);
    const int pair = distance(left, glyph(p.left)) + distance(right, glyph(p.right));
    const int plain = distance(left, glyph(c)) + distance(right, glyph(' '));
    if (p.left == c && p.right == ' ') continue;  // the glyph and a blank
    EXPECT_LT(pair, plain) << "glyph 0x" << std::hex << g;
  }
  const struct {
    uint8_t glyph, left, right;
  } exact[] = {
      {0xDB, 0xDB, 0xDB}, {0xDD, 0xDB, ' '},  {0xDE, ' ', 0xDB},  {0xDC, 0xDC, 0xDC},
      {0xDF, 0xDF, 0xDF}, {0xB0, 0xB0, 0xB0}, {0xB1, 0xB1, 0xB1}, {0xB2, 0xB2, 0xB2},
      {0xC4, 0xC4, 0xC4}, {0xCD, 0xCD, 0xCD},
  };
  for (const auto& e : exact) {
    const GlyphPair p = wide_glyph_pair(e.glyph);
    EXPECT_EQ(p.left, e.left) << std::hex << int(e.glyph);
    EXPECT_EQ(p.right, e.right) << std::hex << int(e.glyph);
    uint8_t left[16], right[16];
    widened_half(glyph(e.glyph), 0, left);
    widened_half(glyph(e.glyph), 1, right);
    EXPECT_EQ(distance(left, glyph(p.left)) + distance(right, glyph(p.right)), 0)
        << std::hex << int(e.glyph);
  }
  // Text stays text: a letter is itself and a blank.
  EXPECT_EQ(wide_glyph_pair('A').left, 'A');
  EXPECT_EQ(wide_glyph_pair('A').right, ' ');
}
