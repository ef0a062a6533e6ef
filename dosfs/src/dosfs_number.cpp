// The Pascal runtime's number conversion, used for the speed in CONFIG and for the
// renderer's one- and two-character parameters.
#include "dosfs.h"

namespace dosfs {

namespace {

// The value of a digit in base 10 or 16, or -1.
int digit_value(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parse_dos_integer(const char* s, size_t n, int32_t& out) {
  out = 0;
  if (s == nullptr) return false;
  // The renderer's one- and two-digit parameters, a character at a time: the common case.
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (n == 1 && digit(s[0])) {
    out = s[0] - '0';
    return true;
  }
  if (n == 2 && digit(s[0]) && digit(s[1])) {
    out = (s[0] - '0') * 10 + (s[1] - '0');
    return true;
  }
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = i < n && s[i] == '$';
  if (hex) ++i;
  if (i == n) return false;  // "", a lone sign, a lone "$"
  // Unsigned arithmetic wraps at 32 bits as the original's long integer did, without
  // the undefined behaviour of a signed overflow.
  uint32_t v = 0;
  for (; i < n; ++i) {
    int d = digit_value(s[i], hex);
    if (d < 0) return false;
    v = v * (hex ? 16u : 10u) + static_cast<uint32_t>(d);
  }
  if (negative) v = 0u - v;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace dosfs
