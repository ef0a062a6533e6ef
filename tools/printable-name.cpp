#include "printable-name.h"

#include <cstdint>
#include <cstdio>

namespace am_render {
namespace {

// The length of the well-formed UTF-8 character at s[i] (2-4 bytes), 0 when there is none:
// a stray continuation byte, an overlong form, a surrogate or a value past U+10FFFF.
size_t utf8_length(const std::string& s, size_t i, uint32_t& value) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i);
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (n == 0 || b > 0xF4 || i + n > s.size()) return 0;
  value = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(i + k) & 0x3F);
  }
  static const uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

void append_hex(std::string& out, uint8_t b) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", b);
  out += hex;
}

}  // namespace

std::string printable_name(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    uint8_t b = static_cast<uint8_t>(name[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += name[i++];
      continue;
    }
    uint32_t value = 0;
    size_t n = b >= 0x80 ? utf8_length(name, i, value) : 0;
    if (n == 0 || value < 0xA0) {  // a control, a C1 control or a stray byte
      append_hex(out, b);
      ++i;
      continue;
    }
    out.append(name, i, n);
    i += n;
  }
  return out;
}

}  // namespace am_render
