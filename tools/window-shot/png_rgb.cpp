// PNG files through libpng's simplified interface, always as 8-bit RGB.
#include <png.h>

#include <cstring>

#include "rgb_image.h"

namespace window_shot {

// Both directions zero a png_image and set its version before the first libpng call, then move
// packed three-byte pixels between the file and the image's buffer. On failure they return false,
// with the path and libpng's own message in `error`.
bool png_read_rgb(const std::string& path, RgbImage& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    return error = path + ": " + png.message, false;
  png.format = PNG_FORMAT_RGB;
  image.resize(static_cast<int>(png.width), static_cast<int>(png.height));
  // With no background given, libpng blends transparent pixels onto what the buffer already holds,
  // so the zeros from resize make them black.
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
    return error = path + ": " + png.message, false;
  return true;
}

bool png_write_rgb(const std::string& path, const RgbImage& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr))
    return error = path + ": " + png.message, false;
  return true;
}

}  // namespace window_shot
