// The picture as pixels: the console's raster draws it (the PNG and the terminal are one
// drawing), the console's PNG writer takes its palette numbers packed two a byte. Blink is shown steady:
// the blink bit only selects blinking, so the background is bits 4-6 alone, unless the
// picture has bright backgrounds, when it is the background's fourth bit.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "am_render.h"
#include "palette_png.h"
#include "safe_output.h"
#include "vga_palette.h"

namespace am_render {
namespace {

constexpr int kDosAspectPercent = 135;  // 4:3 of 640x480 pixels shown for 640x400
constexpr int kBitDepth = 4;
// Speed over size: this is a viewing tool, and the pictures are flat colour anyway.
constexpr int kPngCompression = Z_BEST_SPEED;

bool write_to_file(const uint8_t* bytes, size_t n, void* context) {
  return std::fwrite(bytes, 1, n, static_cast<FILE*>(context)) == n;
}

struct PngRows {
  console::Raster raster;
  int height = 0;               // the PNG's rows: the raster's, or more for the DOS aspect
  int drawn = -1;               // the raster row now in `pixels`
  std::vector<uint8_t> pixels;  // one pixel row, a palette number each
};

// PNG row y, two pixels a byte, the left one in the high bits. Row y shows raster row
// y * raster height / PNG height: every raster row once, some twice, evenly spread.
void fill_row(uint32_t y, uint8_t* row, void* context) {
  PngRows& r = *static_cast<PngRows*>(context);
  const auto source = static_cast<int>(static_cast<uint64_t>(y) * r.raster.height / r.height);
  if (source != r.drawn) console::raster_row(r.raster, source, r.pixels.data());
  r.drawn = source;
  for (size_t x = 0; x + 1 < r.pixels.size(); x += 2)
    row[x / 2] = static_cast<uint8_t>(r.pixels[x] << 4 | r.pixels[x + 1]);
}

}  // namespace

int dos_aspect_height(int height) {
  return static_cast<int>((static_cast<int64_t>(height) * kDosAspectPercent + 50) / 100);
}

bool load_png_fonts(console::RasterFonts& fonts, std::string& error) {
  const char* font = std::getenv("AM_RENDER_FONT");
  return console::raster_fonts_load(fonts, font ? font : "", error);
}

bool write_picture_png(const Picture& p, const PngLook& look, FILE* out, std::string& error) {
  console::RasterScreen screen;
  screen.cells = p.cells.data();
  screen.cols = p.cols;
  screen.rows = p.rows;
  screen.short_font = p.short_font;
  screen.double_width = p.double_width;
  screen.bright_backgrounds = p.bright_backgrounds;
  console::RasterStyle style;
  style.font_width = look.font_width;
  style.scale = look.scale;
  style.blink_shown = true;
  style.cursor_shown = false;
  PngRows rows;
  rows.raster = console::raster_begin(*look.fonts, screen, style);
  rows.height = look.dos_aspect ? dos_aspect_height(rows.raster.height) : rows.raster.height;
  rows.pixels.resize(static_cast<size_t>(rows.raster.width));
  if (rows.raster.width % 2 != 0) {
    error = "no picture to write";
    return false;
  }
  console::Rgb palette[console::kVgaColours];
  for (int c = 0; c < console::kVgaColours; ++c) palette[c] = console::vga_rgb(c);
  console::PalettePng image;
  image.width = static_cast<uint32_t>(rows.raster.width);
  image.height = static_cast<uint32_t>(rows.height);
  image.bit_depth = kBitDepth;
  image.palette = palette;
  image.colours = console::kVgaColours;
  image.compression = kPngCompression;
  image.fill = fill_row;
  image.fill_context = &rows;
  image.sink = write_to_file;
  image.sink_context = out;
  return console::palette_png_write(image, error);
}

bool write_picture_png_file(const Picture& p, const PngLook& look, const std::string& path,
                            std::string& error) {
  return safe_output::write_file(
      path, [&](FILE* out, std::string& why) { return write_picture_png(p, look, out, why); },
      error);
}

}  // namespace am_render
