// libpng reports errors by longjmp; nothing with a destructor lives across the setjmp
// (the rows and the output belong to the caller), so the jump leaves nothing behind.
#include "indexed_png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

#include "vga_palette.h"

namespace console {
namespace {

// zlib's default level: half the bytes of its fastest on art screens, for less than
// twice the time (2 ms a whole screen at scale 1; bench/image_encoder_bench.cpp).
constexpr int kPngCompression = Z_DEFAULT_COMPRESSION;

// The colours `p` uses: `index_of[c]` its place in the PNG's palette, `used` how many.
struct CompactPalette {
  uint8_t index_of[kVgaColours] = {};
  uint8_t colour_at[kVgaColours] = {};
  int used = 0;
};

CompactPalette compact_palette_of(const ImagePatch& p) {
  bool seen[kVgaColours] = {};
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x) seen[row[x] & 0x0F] = true;
  }
  CompactPalette pal;
  for (int c = 0; c < kVgaColours; ++c) {
    if (!seen[c]) continue;
    pal.index_of[c] = static_cast<uint8_t>(pal.used);
    pal.colour_at[pal.used++] = static_cast<uint8_t>(c);
  }
  return pal;
}

int bit_depth_for(int colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : 4; }

// Packs pixel row `y` of `p` at `depth` bits a pixel, the leftmost in the high bits.
void pack_row(const ImagePatch& p, int y, const CompactPalette& pal, int depth, uint8_t* out,
              size_t bytes) {
  const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.stride;
  const int per_byte = 8 / depth;
  for (size_t i = 0; i < bytes; ++i) out[i] = 0;
  for (int x = 0; x < p.width; ++x) {
    const int shift = 8 - depth * (x % per_byte + 1);
    out[x / per_byte] |= static_cast<uint8_t>(pal.index_of[row[x] & 0x0F] << shift);
  }
}

void on_png_write(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void on_png_flush(png_structp) {}
void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// The part of the writer between the setjmp and its end; true when all went well.
bool write_png(png_structp png, png_infop info, const ImagePatch& p, const CompactPalette& pal,
               std::vector<uint8_t>& row, std::string& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, on_png_write, on_png_flush);
  png_set_compression_level(png, kPngCompression);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  const int depth = bit_depth_for(pal.used);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
               depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[kVgaColours];
  for (int i = 0; i < pal.used; ++i) {
    const Rgb c = vga_rgb(pal.colour_at[i]);
    colours[i] = png_color{c.r, c.g, c.b};
  }
  png_set_PLTE(png, info, colours, pal.used);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) {
    pack_row(p, y, pal, depth, row.data(), row.size());
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool indexed_png_append(const ImagePatch& p, std::string& out) {
  if (p.width <= 0 || p.height <= 0) return false;
  const CompactPalette pal = compact_palette_of(p);
  std::vector<uint8_t> row(static_cast<size_t>(p.width + 1) / 2 + 1);
  const size_t was = out.size();
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && write_png(png, info, p, pal, row, out);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) out.resize(was);
  return ok;
}

}  // namespace console
