#include "utf8.h"

namespace console {

Utf8 utf8_decode(const uint8_t* p, size_t n, char32_t& cp, size_t& len) {
  const uint8_t lead = p[0];
  size_t need;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) {
    cp = lead;
    len = 1;
    return Utf8::ok;
  }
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
      len = i;  // the byte that broke it is read anew
      return Utf8::invalid;
    }
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  len = need;
  return Utf8::ok;
}

}  // namespace console
