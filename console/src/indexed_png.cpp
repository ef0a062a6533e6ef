#include "indexed_png.h"

#include <zlib.h>

#include <cstdint>

#include "palette_png.h"
#include "vga_palette.h"

namespace console {
namespace {

// zlib's default level: half the bytes of its fastest on art screens, for less than
// twice the time (2 ms a whole screen at scale 1; bench/image_encoder_bench.cpp).
constexpr int kPngCompression = Z_DEFAULT_COMPRESSION;

// The colours `p` uses: `index_of[c]` its place in the PNG's palette, `used` how many.
struct CompactPalette {
  uint8_t index_of[kVgaColours] = {};
  Rgb colour_at[kVgaColours] = {};
  int used = 0;
};

CompactPalette compact_palette_of(const ImagePatch& p) {
  bool seen[kVgaColours];
  patch_colours_used(p, seen);
  CompactPalette pal;
  for (int c = 0; c < kVgaColours; ++c) {
    if (!seen[c]) continue;
    pal.index_of[c] = static_cast<uint8_t>(pal.used);
    pal.colour_at[pal.used++] = vga_rgb(c);
  }
  return pal;
}

int bit_depth_for(int colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : 4; }

struct PatchRows {
  const ImagePatch* patch;
  const CompactPalette* pal;
  int depth;
  size_t bytes;  // a packed row's
};

// Packs pixel row `y` of the patch at its depth, the leftmost in the high bits.
void pack_row(uint32_t y, uint8_t* out, void* context) {
  const PatchRows& r = *static_cast<const PatchRows*>(context);
  const uint8_t* row = r.patch->pixels + static_cast<ptrdiff_t>(y) * r.patch->stride;
  const int per_byte = 8 / r.depth;
  for (size_t i = 0; i < r.bytes; ++i) out[i] = 0;
  for (int x = 0; x < r.patch->width; ++x) {
    const int shift = 8 - r.depth * (x % per_byte + 1);
    out[x / per_byte] |= static_cast<uint8_t>(r.pal->index_of[row[x] & 0x0F] << shift);
  }
}

bool append_to_string(const uint8_t* bytes, size_t n, void* context) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), n);
  return true;
}

}  // namespace

bool indexed_png_append(const ImagePatch& p, std::string& out) {
  if (p.width <= 0 || p.height <= 0) return false;
  const CompactPalette pal = compact_palette_of(p);
  PatchRows rows{&p, &pal, bit_depth_for(pal.used), 0};
  rows.bytes = palette_png_row_bytes(static_cast<uint32_t>(p.width), rows.depth);
  PalettePng image;
  image.width = static_cast<uint32_t>(p.width);
  image.height = static_cast<uint32_t>(p.height);
  image.bit_depth = rows.depth;
  image.palette = pal.colour_at;
  image.colours = pal.used;
  image.compression = kPngCompression;
  image.fill = pack_row;
  image.fill_context = &rows;
  image.sink = append_to_string;
  image.sink_context = &out;
  const size_t was = out.size();
  std::string error;
  if (palette_png_write(image, error)) return true;
  out.resize(was);
  return false;
}

}  // namespace console
