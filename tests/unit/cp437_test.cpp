/*
 * Checks the mapping between CP437 bytes and Unicode in both directions. Chosen glyphs are
 * compared as UTF-8, then byte to code point and back is run over nearly the whole range, and last
 * come code points that no byte stands for.
 */
#include <gtest/gtest.h>

#include <string>

#include "cp437.h"

using namespace console;

TEST(Cp437, GlyphsAsUtf8) {
  const struct {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x03, "♥"}, {0x0A, "◙"}, {0x1F, "▼"}, {0x20, " "},
      {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xB0, "░"},
      {0xB1, "▒"}, {0xB2, "▓"}, {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"},
      {0xDB, "█"}, {0xDC, "▄"}, {0xDD, "▌"}, {0xDE, "▐"}, {0xDF, "▀"}, {0xE1, "ß"},
      {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(cp437_utf8(c.byte), c.utf8) << "byte " << int(c.byte);
    // The length is counted in UTF-8 bytes, not characters: "░" gives 3.
    EXPECT_EQ(cp437_utf8_len(c.byte), int(std::string(c.utf8).size())) << "byte " << int(c.byte);
  }
}

// Every glyph but the two blanks has its own code point, so typed text maps back exactly.
TEST(Cp437, EveryGlyphMapsBack) {
  for (int b = 1; b < 0xFF; ++b) EXPECT_EQ(cp437_from_unicode(cp437_unicode(uint8_t(b))), b) << b;
}

// Greek beta lands on the byte drawn as "ß", and code points without a glyph give -1.
TEST(Cp437, FromUnicode) {
  const struct {
    char32_t c;
    int byte;
  } cases[] = {
      {U'A', 0x41}, {U'\x7F', 0x7F}, {0x00A0, 0xFF}, {0x00E9, 0x82}, {0x2591, 0xB0},
      {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x20AC, -1}, {0x4E2D, -1}, {0x1F600, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_from_unicode(c.c), c.byte) << std::hex << c.c;
}
