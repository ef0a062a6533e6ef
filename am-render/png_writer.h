// A small PNG writer over libpng for palette images with 4 bits a pixel, written one
// pixel row at a time, so an image of any height needs one row of memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vga_palette.h"

namespace png_writer {

constexpr int kPaletteColours = 16;

// Fills pixel row `y` (width / 2 bytes, two pixels a byte, the left one in the high bits).
using RowFiller = void (*)(uint32_t y, uint8_t* row, void* context);

struct IndexedImage {
  uint32_t width = 0;   // even
  uint32_t height = 0;
  const console::Rgb* palette = nullptr;  // kPaletteColours entries
  RowFiller fill = nullptr;
  void* context = nullptr;
};

// Writes the image to `out` (which stays open); false with libpng's message in `error` on
// any failure. Whether the bytes reached the file is the caller's to check (fflush).
bool write_indexed_png(FILE* out, const IndexedImage& image, std::string& error);

}  // namespace png_writer
