/*
 * Packs every three input bytes into a 24-bit group and maps its four 6-bit slices, highest first,
 * to alphabet characters appended to the caller's string.
 */
#include "base64.h"

namespace console {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char sextet(uint32_t group, int shift) { return kAlphabet[(group >> shift) & 0x3F]; }

}  // namespace

void base64_append(const uint8_t* data, size_t n, std::string& out) {
  out.reserve(out.size() + (n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t g = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    out += {sextet(g, 18), sextet(g, 12), sextet(g, 6), sextet(g, 0)};
  }
  // One byte left gives two characters and two pads: 0x4D splits into 19 and 16, so "TQ==".
  if (i + 1 == n) {
    const uint32_t g = uint32_t{data[i]} << 16;
    out += {sextet(g, 18), sextet(g, 12), '=', '='};
  } else if (i + 2 == n) {
    const uint32_t g = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8;
    out += {sextet(g, 18), sextet(g, 12), sextet(g, 6), '='};
  }
}

}  // namespace console
