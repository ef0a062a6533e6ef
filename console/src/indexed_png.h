// A rectangle of palette pixels as a PNG file in memory: a palette of only the colours it
// uses (so 1, 2 or 4 bits a pixel), the kitty graphics protocol's compact form of a patch.
#pragma once

#include <string>

#include "image_encoder.h"

namespace console {

// Appends the PNG of `p` (colours from vga_rgb) to `out`; false (and `out` as it was)
// when libpng fails.
bool indexed_png_append(const ImagePatch& p, std::string& out);

}  // namespace console
