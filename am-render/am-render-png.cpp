// The picture as pixels: every cell 8x16 from the VGA font, its foreground and background
// from the VGA palette. Blink is shown steady: the blink bit only selects blinking, so the
// background is bits 4-6 alone.
#include "am-render.h"
#include "png-writer.h"
#include "safe-output.h"
#include "vga_palette.h"

namespace am_render {
namespace {

constexpr uint8_t kForegroundBits = 0x0F;
constexpr int kBackgroundShift = 4;
constexpr uint8_t kBackgroundBits = 0x07;
constexpr int kBytesPerCellRow = kGlyphWidth / 2;  // 4 bits a pixel

struct Raster {
  const Picture* picture;
  const uint8_t* glyphs;
  uint32_t nibble_mask[kGlyphCount];  // glyph row bits as 8 nibbles of 0 or F, left first
};

// Pixel row y: the glyph rows of one text row, two pixels a byte.
void fill_row(uint32_t y, uint8_t* row, void* context) {
  const Raster& r = *static_cast<const Raster*>(context);
  const Picture& p = *r.picture;
  const uint8_t* cells = &p.cells[static_cast<size_t>(y / kGlyphHeight) * p.cols * 2];
  const uint32_t line = y % kGlyphHeight;
  for (int x = 0; x < p.cols; ++x) {
    const uint8_t ch = cells[x * 2], attr = cells[x * 2 + 1];
    const uint32_t fg = (attr & kForegroundBits) * 0x11111111u;
    const uint32_t bg = ((attr >> kBackgroundShift) & kBackgroundBits) * 0x11111111u;
    const uint32_t mask = r.nibble_mask[r.glyphs[ch * kGlyphHeight + line]];
    const uint32_t pixels = (fg & mask) | (bg & ~mask);
    uint8_t* out = row + x * kBytesPerCellRow;
    out[0] = static_cast<uint8_t>(pixels >> 24);
    out[1] = static_cast<uint8_t>(pixels >> 16);
    out[2] = static_cast<uint8_t>(pixels >> 8);
    out[3] = static_cast<uint8_t>(pixels);
  }
}

}  // namespace

bool write_picture_png(const Picture& p, const uint8_t glyphs[kFontBytes], FILE* out,
                       std::string& error) {
  static Raster raster;
  raster.picture = &p;
  raster.glyphs = glyphs;
  for (int bits = 0; bits < kGlyphCount; ++bits) {
    uint32_t m = 0;
    for (int i = 0; i < kGlyphWidth; ++i)
      if (bits & (0x80 >> i)) m |= 0xFu << (28 - 4 * i);
    raster.nibble_mask[bits] = m;
  }
  console::Rgb palette[png_writer::kPaletteColours];
  for (int c = 0; c < png_writer::kPaletteColours; ++c) palette[c] = console::vga_rgb(c);
  png_writer::IndexedImage image;
  image.width = static_cast<uint32_t>(p.cols * kGlyphWidth);
  image.height = static_cast<uint32_t>(p.rows * kGlyphHeight);
  image.palette = palette;
  image.fill = fill_row;
  image.context = &raster;
  return png_writer::write_indexed_png(out, image, error);
}

bool write_picture_png_file(const Picture& p, const uint8_t glyphs[kFontBytes],
                            const std::string& path, std::string& error) {
  return safe_output::write_file(
      path, [&](FILE* out, std::string& why) { return write_picture_png(p, glyphs, out, why); },
      error);
}

}  // namespace am_render
