// Helpers for tests that read the screen model.
#pragma once

#include <string>

#include "screen.h"

namespace testing_support {

// The characters of row `y` from column `x`, `n` cells long.
inline std::string row_text(const console::Screen& s, int y, int x = 1, int n = -1) {
  if (n < 0) n = s.cols - x + 1;
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(*console::cell_at(s, x + i, y)));
  return out;
}

inline console::TextAttribute attr_at(const console::Screen& s, int x, int y) {
  return console::cell_at(s, x, y)[1];
}

inline char char_at(const console::Screen& s, int x, int y) {
  return static_cast<char>(*console::cell_at(s, x, y));
}

}  // namespace testing_support
