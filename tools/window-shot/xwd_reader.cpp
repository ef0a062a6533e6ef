// The X window dump: a header of 32-bit big-endian fields, the window's name, a colour
// table, then the pixels in the server's own layout, which the header describes.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "rgb_image.h"

namespace window_shot {
namespace {

// The header fields used here, by their index among its 32-bit words.
enum XwdField {
  kHeaderSize = 0, kFileVersion = 1, kPixmapFormat = 2, kPixmapWidth = 4, kPixmapHeight = 5,
  kByteOrder = 7, kBitsPerPixel = 11, kBytesPerLine = 12, kVisualClass = 13, kRedMask = 14,
  kGreenMask = 15, kBlueMask = 16, kColourCount = 19, kHeaderWords = 25
};
constexpr uint32_t kXwdVersion = 7, kZPixmap = 2, kTrueColor = 4, kDirectColor = 5;
constexpr size_t kColourEntryBytes = 12;

uint32_t big_endian_word(const std::string& b, size_t at) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// The 8-bit value of the bits of `mask` in `pixel`.
uint8_t channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  uint32_t top = mask >> shift, v = (pixel & mask) >> shift;
  return static_cast<uint8_t>(v * 255 / top);
}

// One pixel of `bytes` bytes at `p`, in the dump's byte order (0: least significant first).
uint32_t pixel_at(const uint8_t* p, int bytes, bool lsb_first) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[lsb_first ? i : bytes - 1 - i]) << (8 * i);
  return v;
}

}  // namespace

bool xwd_read(const std::string& path, RgbImage& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return error = "cannot read " + path, false;
  if (b.size() < kHeaderWords * 4) return error = path + ": too short for an X window dump", false;
  uint32_t h[kHeaderWords];
  for (int i = 0; i < kHeaderWords; ++i) h[i] = big_endian_word(b, static_cast<size_t>(i) * 4);
  if (h[kFileVersion] != kXwdVersion || h[kPixmapFormat] != kZPixmap)
    return error = path + ": not a ZPixmap X window dump (version 7)", false;
  if (h[kVisualClass] != kTrueColor && h[kVisualClass] != kDirectColor)
    return error = path + ": not a true-colour window", false;
  int bytes = static_cast<int>(h[kBitsPerPixel] / 8);
  if (bytes != 3 && bytes != 4) return error = path + ": not 24 or 32 bits a pixel", false;
  size_t start = h[kHeaderSize] + static_cast<size_t>(h[kColourCount]) * kColourEntryBytes;
  size_t w = h[kPixmapWidth], rows = h[kPixmapHeight], line = h[kBytesPerLine];
  if (w == 0 || rows == 0 || w > 1 << 15 || rows > 1 << 15 || line < w * bytes ||
      b.size() < start + line * rows)
    return error = path + ": its pixels are cut short", false;
  image.resize(static_cast<int>(w), static_cast<int>(rows));
  const auto* px = reinterpret_cast<const uint8_t*>(b.data()) + start;
  for (size_t y = 0; y < rows; ++y)
    for (size_t x = 0; x < w; ++x) {
      uint32_t v = pixel_at(px + y * line + x * bytes, bytes, h[kByteOrder] == 0);
      uint8_t* o = image.at(static_cast<int>(x), static_cast<int>(y));
      o[0] = channel(v, h[kRedMask]), o[1] = channel(v, h[kGreenMask]), o[2] = channel(v, h[kBlueMask]);
    }
  return true;
}

}  // namespace window_shot
