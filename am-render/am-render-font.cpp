// The VGA font for --png: a PSF file (version 1 or 2) of 8x16 glyphs in code page 437
// order, read through zlib so that the gzip-compressed console fonts need no unpacking.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "am-render.h"

namespace am_render {
namespace {

constexpr size_t kMaxFontFile = 1 << 20;  // far above any console font
constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr size_t kPsf1Header = 4;
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t kPsf2Header = 32;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The whole (decompressed) file, at most kMaxFontFile bytes.
bool read_all(const std::string& path, std::vector<uint8_t>& data, std::string& error) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open the font " + path +
            " (install the Debian package console-data, or set AM_RENDER_FONT)";
    return false;
  }
  data.resize(kMaxFontFile);
  int n = gzread(f, data.data(), static_cast<unsigned>(data.size()));
  gzclose(f);
  if (n < 0) {
    error = "cannot read the font " + path;
    return false;
  }
  data.resize(static_cast<size_t>(n));
  return true;
}

// Where the glyphs begin, when the header says 8x16 and at least 256 glyphs.
bool glyphs_offset(const std::vector<uint8_t>& d, size_t& offset, std::string& why) {
  if (d.size() >= kPsf1Header && d[0] == kPsf1Magic[0] && d[1] == kPsf1Magic[1]) {
    if (d[3] != kGlyphHeight) {
      why = "its glyphs are " + std::to_string(d[3]) + " rows high, not 16";
      return false;
    }
    offset = kPsf1Header;
    return true;
  }
  if (d.size() >= kPsf2Header && std::memcmp(d.data(), kPsf2Magic, sizeof kPsf2Magic) == 0) {
    uint32_t header = le32(&d[8]), count = le32(&d[16]), bytes = le32(&d[20]);
    uint32_t height = le32(&d[24]), width = le32(&d[28]);
    if (width != kGlyphWidth || height != kGlyphHeight || bytes != kGlyphHeight) {
      why = "its glyphs are " + std::to_string(width) + "x" + std::to_string(height) + ", not 8x16";
      return false;
    }
    if (count < kGlyphCount) {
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

bool load_vga_font(const std::string& path, uint8_t glyphs[kFontBytes], std::string& error) {
  std::vector<uint8_t> data;
  if (!read_all(path, data, error)) return false;
  size_t offset = 0;
  std::string why;
  if (!glyphs_offset(data, offset, why)) {
    error = "the font " + path + " cannot be used: " + why;
    return false;
  }
  if (offset > data.size() || data.size() - offset < static_cast<size_t>(kFontBytes)) {
    error = "the font " + path + " is cut short";
    return false;
  }
  std::memcpy(glyphs, data.data() + offset, kFontBytes);
  return true;
}

}  // namespace am_render
