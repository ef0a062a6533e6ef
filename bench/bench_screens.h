// What the benchmarks that draw pictures of the screen share: an ANSI-art-like screen and
// the raster's fonts, read once.
#pragma once

#include <cstdint>
#include <string>

#include "raster.h"

namespace bench_screens {

// A screen like ANSI art: shaded blocks in runs of colour, some blinking, some text.
inline console::Screen art_screen(int mode) {
  console::Screen s;
  console::screen_set_mode(s, mode);
  uint32_t rng = 12345;
  auto next = [&rng] { return rng = rng * 1103515245u + 12345u, (rng >> 16) & 0x7FFF; };
  const uint8_t glyphs[] = {' ', ' ', 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xB3, 'a', 'r', 't'};
  for (int i = 0; i < s.cols * s.rows; ++i) {
    s.video[2 * i] = glyphs[next() % sizeof glyphs];
    s.video[2 * i + 1] = static_cast<uint8_t>(next() % 0x100);
  }
  return s;
}

// The raster's fonts; nullptr when none can be read.
inline const console::RasterFonts* fonts() {
  static console::RasterFonts f;
  static bool loaded = false, ok = false;
  if (!loaded) {
    std::string error;
    ok = console::raster_fonts_load(f, "", error);
    loaded = true;
  }
  return ok ? &f : nullptr;
}

}  // namespace bench_screens
