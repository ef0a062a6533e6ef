// PSF console fonts, read through zlib so that the gzip-compressed fonts of console-data
// need no unpacking.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "font_files.h"

namespace console {
namespace {

// Loading goes in one direction: read_head brings in a bounded, decompressed prefix, glyphs_offset
// checks the header against the wanted size and finds the bitmaps, and font_load_psf widens their
// bytes into GlyphFont rows. Detection shares the first step and the magic tests, but needs only
// the longer header's 32 bytes.
constexpr size_t kMaxFontFile = 1 << 20;  // far above any console font
constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr size_t kPsf1Header = 4;
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t kPsf2Header = 32;
constexpr int kPsfWidth = 8;

uint32_t le32(const uint8_t* p) {
  // Assembled byte by byte, so neither host byte order nor alignment matters: 00 01 00 00 gives
  // 256. The casts keep the top byte's shift unsigned.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The first `limit` bytes of the (decompressed) file.
bool read_head(const std::string& path, size_t limit, std::vector<uint8_t>& data,
               std::string& error) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open the font " + path;
    return false;
  }
  data.resize(limit);
  // gzread passes uncompressed files through unchanged. A file shorter than the limit gives a
  // smaller count, and an empty one succeeds with no data, which both magic tests then reject.
  int n = gzread(f, data.data(), static_cast<unsigned>(data.size()));
  gzclose(f);
  if (n < 0) {
    error = "cannot read the font " + path;
    return false;
  }
  data.resize(static_cast<size_t>(n));
  return true;
}

bool is_psf1(const std::vector<uint8_t>& d) {
  return d.size() >= kPsf1Header && d[0] == kPsf1Magic[0] && d[1] == kPsf1Magic[1];
}
bool is_psf2(const std::vector<uint8_t>& d) {
  return d.size() >= kPsf2Header && std::memcmp(d.data(), kPsf2Magic, sizeof kPsf2Magic) == 0;
}

// Where the glyphs begin, when the header says 8 x `height` and at least 256 glyphs.
bool glyphs_offset(const std::vector<uint8_t>& d, int height, size_t& offset, std::string& why) {
  const std::string want = "8x" + std::to_string(height);
  if (is_psf1(d)) {
    if (d[3] != height) {
      why = "its glyphs are " + std::to_string(d[3]) + " rows high, not " + std::to_string(height);
      return false;
    }
    offset = kPsf1Header;
    return true;
  }
  if (is_psf2(d)) {
    // is_psf2 has already required 32 bytes, so the last field, at 28 to 31, is present.
    uint32_t header = le32(&d[8]), count = le32(&d[16]), bytes = le32(&d[20]);
    uint32_t h = le32(&d[24]), w = le32(&d[28]);
    // At 8 pixels wide a row is one byte, so a glyph's byte count must equal its height.
    if (w != kPsfWidth || h != static_cast<uint32_t>(height) || bytes != h) {
      why = "its glyphs are " + std::to_string(w) + "x" + std::to_string(h) + ", not " + want;
      return false;
    }
    if (count < kFontGlyphs) {
      why = "it has fewer than 256 glyphs";
      return false;
    }
    offset = header;
    return true;
  }
  why = "it is not a PSF font";
  return false;
}

}  // namespace

bool font_file_is_psf(const std::string& path) {
  std::vector<uint8_t> head;
  std::string ignored;
  return read_head(path, kPsf2Header, head, ignored) && (is_psf1(head) || is_psf2(head));
}

bool font_load_psf(const std::string& path, int height, GlyphFont& out, std::string& error) {
  std::vector<uint8_t> data;
  if (!read_head(path, kMaxFontFile, data, error)) return false;
  size_t offset = 0;
  std::string why;
  if (!glyphs_offset(data, height, offset, why)) {
    error = "the font " + path + " cannot be used: " + why;
    return false;
  }
  const size_t bytes = static_cast<size_t>(kFontGlyphs * height);
  // The offset is compared first because the unsigned subtraction would wrap if it lay past the
  // end. At height 16 the glyphs take 4096 bytes, so a version 1 font needs at least 4100.
  if (offset > data.size() || data.size() - offset < bytes) {
    error = "the font " + path + " is cut short";
    return false;
  }
  // Reached only after every check, so a refused font leaves the caller's `out` as it was.
  out = GlyphFont{};
  out.width = kPsfWidth;
  out.height = height;
  // Each row moves up one bit, its leftmost pixel going from 0x80 to 0x100: 0x81 becomes 0x102.
  for (int g = 0; g < kFontGlyphs; ++g)
    for (int y = 0; y < height; ++y)
      out.rows[g][y] = static_cast<uint16_t>(data[offset + static_cast<size_t>(g * height + y)] << 1);
  return true;
}

}  // namespace console
