// The one PNG writer of the kit, over libpng: palette images of 1, 2 or 4 bits a pixel,
// written one pixel row at a time (an image of any height needs one row of memory), to
// whatever sink the caller gives: a file (am-render's PNGs) or memory (the kitty graphics
// protocol's patches).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vga_palette.h"

namespace console {

constexpr int kPngMaxColours = 16;

// Fills pixel row `y`, packed at the image's bit depth, the leftmost pixel in the high bits.
using PngRowFiller = void (*)(uint32_t y, uint8_t* row, void* context);
// Takes the next `n` bytes of the file; false when they cannot be kept (the write fails).
using PngSink = bool (*)(const uint8_t* bytes, size_t n, void* context);

struct PalettePng {
  uint32_t width = 0, height = 0;
  int bit_depth = 4;               // 1, 2 or 4
  const Rgb* palette = nullptr;    // `colours` entries
  int colours = 0;                 // 1 - kPngMaxColours
  int compression = -1;            // zlib's level (-1 its default)
  PngRowFiller fill = nullptr;
  void* fill_context = nullptr;
  PngSink sink = nullptr;
  void* sink_context = nullptr;
};

// The bytes of a row of `width` pixels at `bit_depth`.
size_t palette_png_row_bytes(uint32_t width, int bit_depth);

// Writes the PNG through its sink; false with libpng's message (or why not) in `error`.
bool palette_png_write(const PalettePng& image, std::string& error);

}  // namespace console
