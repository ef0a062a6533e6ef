/*
 * Round-trips code points through utf8_append and utf8_decode: the bytes must match a table, and
 * decoding them must give back the same character and consume the full length.
 */
#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

using namespace console;

// Each length at both of its ends, and every encoded form reads back as the same character.
TEST(Utf8, EncodesEachLengthAndReadsBack) {
  const struct {
    char32_t cp;
    const char* utf8;
  } cases[] = {
      {0x00, ""}, {U'A', "A"}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"},
      {0xE9, "é"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"}, {0x2591, "░"},
      {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x1F600, "😀"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // A std::string built from a C string stops at the first NUL, so code point 0 needs an
    // explicit one-byte string.
    const std::string expected = c.cp == 0 ? std::string(1, '\0') : std::string(c.utf8);
    std::string out;
    utf8_append(out, c.cp);
    EXPECT_EQ(out, expected) << std::hex << c.cp;
    char32_t back = 0;
    size_t len = 0;
    ASSERT_EQ(utf8_decode(reinterpret_cast<const uint8_t*>(out.data()), out.size(), back, len),
              Utf8::ok);
    EXPECT_EQ(back, c.cp);
    EXPECT_EQ(len, out.size());
  }
}
