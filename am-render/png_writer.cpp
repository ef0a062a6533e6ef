// libpng reports errors by longjmp; nothing with a destructor lives across the setjmp, so
// the jump leaves nothing behind. The file is the caller's: it decides what a failed write
// leaves (safe_output.h writes a temporary and keeps the old file).
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace png_writer {
namespace {

constexpr int kBitDepth = 4;

// libpng's error callback: keep the message, then jump back to the writer.
void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The part of the writer between the setjmp and its end; true when all went well.
bool write_rows(png_structp png, png_infop info, FILE* f, const IndexedImage& image,
                uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  // Speed over size: this is a viewing tool, and the pictures are flat colour anyway.
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, image.width, image.height, kBitDepth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPaletteColours];
  for (int i = 0; i < kPaletteColours; ++i)
    palette[i] = png_color{image.palette[i].r, image.palette[i].g, image.palette[i].b};
  png_set_PLTE(png, info, palette, kPaletteColours);
  png_write_info(png, info);
  for (uint32_t y = 0; y < image.height; ++y) {
    image.fill(y, row, image.context);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool write_indexed_png(FILE* f, const IndexedImage& image, std::string& error) {
  if (image.width == 0 || image.height == 0 || image.width % 2 != 0) {
    error = "no picture to write";
    return false;
  }
  std::vector<uint8_t> row(image.width / 2);
  std::string png_error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_error, on_png_error,
                                            on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && write_rows(png, info, f, image, row.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) error = png_error.empty() ? "libpng failed" : png_error;
  return ok;
}

}  // namespace png_writer
