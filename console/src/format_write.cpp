/*
 * Formats into a stack buffer, or a heap one for longer text, and writes at most once.
 */
#include "format_write.h"

#include <cstdio>
#include <string>

namespace console {

int format_write(void (*write)(const char*, size_t), const char* format, va_list ap) {
  char small[512];
  va_list again;
  // The first vsnprintf uses up `ap`; a second pass needs this copy.
  va_copy(again, ap);
  int n = std::vsnprintf(small, sizeof small, format, ap);
  // `n` leaves out the NUL: 511 characters fit, 512 do not.
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    write(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), format, again);
    write(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
  return n;
}

}  // namespace console
