// The Pascal runtime's number conversion over any bytes. It accepts exactly the numbers:
// leading blanks, an optional sign, then decimal digits, or "$" and hex digits; and the value
// is those digits taken modulo 2^32. Anything else is refused with the value 0.
#include <cstdint>
#include <vector>

#include "dosfs.h"
#include "fuzz_check.h"

namespace {

// The value of a digit in base 16, or -1.
int hex_digit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number the bytes spell, worked out digit by digit on 64 bits; false when they spell none.
bool expected_value(const uint8_t* s, size_t n, uint32_t& out) {
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const bool hex = i < n && s[i] == '$';
  if (hex) ++i;
  if (i == n) return false;
  uint64_t v = 0;
  for (; i < n; ++i) {
    const int d = hex_digit(s[i]);
    if (d < 0 || (!hex && d > 9)) return false;
    v = (v * (hex ? 16 : 10) + static_cast<uint64_t>(d)) & 0xFFFFFFFFu;
  }
  out = static_cast<uint32_t>(negative ? (0x100000000ull - v) & 0xFFFFFFFFu : v);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so a read past the length is caught.
  std::vector<char> text(data, data + size);
  int32_t value = 12345;
  const bool ok = dosfs::parse_dos_integer(text.data(), text.size(), value);
  uint32_t want = 0;
  const bool want_ok = expected_value(data, size, want);
  FUZZ_CHECK(ok == want_ok, "accepts exactly the numbers");
  if (!ok) {
    FUZZ_CHECK(value == 0, "a refused number reads as 0");
  } else {
    FUZZ_CHECK(static_cast<uint32_t>(value) == want, "value modulo 2^32");
  }
  return 0;
}
