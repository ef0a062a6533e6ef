// What must hold of the screen whenever a target that draws can look at it: the geometry
// of a text mode, the cursor on the screen, and the scratch bytes behind the cells as
// mark_scratch left them.
#pragma once

#include <cstring>

#include "conio.h"
#include "fuzz_check.h"

namespace fuzz {

constexpr uint8_t kScratchMark[console::kScratchBytes] = {0xA5, 0x5A};

// Marks the scratch bytes, so a write behind the cells shows.
inline void mark_scratch(console::Screen& s) {
  std::memcpy(s.video + console::kImageBytes, kScratchMark, sizeof kScratchMark);
}

inline void check_screen(const console::Screen& s) {
  const console::ModeGeometry g = console::mode_geometry(s.mode);
  FUZZ_CHECK(g.mode == s.mode && g.cols == s.cols && g.rows == s.rows, "geometry of a text mode");
  FUZZ_CHECK(console::on_screen(s, s.cursor_x, s.cursor_y), "cursor on the screen");
  FUZZ_CHECK(std::memcmp(s.video + console::kImageBytes, kScratchMark, sizeof kScratchMark) == 0,
             "no write behind the cells");
}

}  // namespace fuzz
