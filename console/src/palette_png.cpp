// libpng reports errors by longjmp; nothing with a destructor lives across the setjmp
// (the row buffer and the output belong to the caller), so the jump leaves nothing behind.
#include "palette_png.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace console {
namespace {

// libpng's error callback: keep the message, then jump back to the writer.
void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t n) {
  const PalettePng& image = *static_cast<const PalettePng*>(png_get_io_ptr(png));
  if (!image.sink(data, n, image.sink_context)) png_error(png, "Write Error");  // libpng's own words
}
void on_png_flush(png_structp) {}

// The part of the writer between the setjmp and its end; true when all went well.
bool write_rows(png_structp png, png_infop info, const PalettePng& image, uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, const_cast<PalettePng*>(&image), on_png_write, on_png_flush);
  png_set_compression_level(png, image.compression);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, image.width, image.height, image.bit_depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPngMaxColours];
  for (int i = 0; i < image.colours; ++i)
    palette[i] = png_color{image.palette[i].r, image.palette[i].g, image.palette[i].b};
  png_set_PLTE(png, info, palette, image.colours);
  png_write_info(png, info);
  for (uint32_t y = 0; y < image.height; ++y) {
    image.fill(y, row, image.fill_context);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

size_t palette_png_row_bytes(uint32_t width, int bit_depth) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bit_depth) + 7) / 8;
}

bool palette_png_write(const PalettePng& image, std::string& error) {
  const bool depth_ok = image.bit_depth == 1 || image.bit_depth == 2 || image.bit_depth == 4;
  if (image.width == 0 || image.height == 0 || !depth_ok || image.colours < 1 ||
      image.colours > kPngMaxColours || image.colours > 1 << image.bit_depth || !image.palette ||
      !image.fill || !image.sink) {
    error = "no picture to write";
    return false;
  }
  std::vector<uint8_t> row(palette_png_row_bytes(image.width, image.bit_depth));
  std::string png_error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_error, on_png_error,
                                            on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && write_rows(png, info, image, row.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) error = png_error.empty() ? "libpng failed" : png_error;
  return ok;
}

}  // namespace console
