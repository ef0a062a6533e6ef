/*
 * Decodes, checks and encodes UTF-8 with no state kept between calls. utf8_decode takes the length
 * and the range of the second byte from the lead byte, so malformed characters are refused byte by
 * byte and the finished code point needs no check. utf8_well_formed walks a buffer with it.
 */
#include "utf8.h"

namespace console {

Utf8 utf8_decode(const uint8_t* p, size_t n, char32_t& cp, size_t& len) {
  // `n` must be at least 1, as the lead is read without a look at it.
  const uint8_t lead = p[0];
  size_t need;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) {
    cp = lead;
    len = 1;
    return Utf8::ok;
  }
  // C0 and C1 could only begin overlong forms of ASCII, so they fall through to invalid.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF above
  } else {
    len = 1;
    return Utf8::invalid;
  }
  for (size_t i = 1; i < need; ++i) {
    if (i >= n) return Utf8::incomplete;
    const uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (p[i] < lo || p[i] > hi) {
      // E2 82 41 gives length 2, and the next call reads 41 as a letter.
      len = i;  // the byte that broke it is read anew
      return Utf8::invalid;
    }
    // E2 82 AC builds up as 2, 82, then 20AC.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  len = need;
  return Utf8::ok;
}

bool utf8_well_formed(const char* s, size_t n) {
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  for (size_t i = 0; i < n;) {
    char32_t cp = 0;
    size_t len = 0;
    // A character cut off at the end also counts as malformed; an empty buffer passes.
    if (utf8_decode(p + i, n - i, cp, len) != Utf8::ok) return false;
    i += len;
  }
  return true;
}

size_t utf8_encode(char32_t cp, char out[kUtf8MaxLength]) {
  const auto byte = [](char32_t v) { return static_cast<char>(static_cast<uint8_t>(v)); };
  if (cp < 0x80) {
    out[0] = byte(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = byte(0xC0 | (cp >> 6));
    out[1] = byte(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = byte(0xE0 | (cp >> 12));
    out[1] = byte(0x80 | ((cp >> 6) & 0x3F));
    out[2] = byte(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | (cp >> 18));
  out[1] = byte(0x80 | ((cp >> 12) & 0x3F));
  out[2] = byte(0x80 | ((cp >> 6) & 0x3F));
  out[3] = byte(0x80 | (cp & 0x3F));
  return 4;
}

void utf8_append(std::string& out, char32_t cp) {
  char bytes[kUtf8MaxLength];
  out.append(bytes, utf8_encode(cp, bytes));
}

}  // namespace console
