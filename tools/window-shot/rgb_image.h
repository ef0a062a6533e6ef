// A picture as 8-bit red, green and blue samples, row by row, and the two file forms the
// window tests meet: an X window dump (xwd) and a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace window_shot {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3

  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  void resize(int w, int h) {
    width = w, height = h;
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  }
};

// Reads an X window dump as xwd writes it (ZPixmap, TrueColor, 24 or 32 bits a pixel,
// either byte order). False with the reason in `error`.
bool xwd_read(const std::string& path, RgbImage& image, std::string& error);

// Reads a PNG of any colour type into 8-bit RGB (alpha dropped, palettes expanded).
bool png_read_rgb(const std::string& path, RgbImage& image, std::string& error);
// Writes an 8-bit RGB PNG.
bool png_write_rgb(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace window_shot
