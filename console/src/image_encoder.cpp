// The encoder of each protocol.
#include "image_encoder.h"

#include <cstddef>

#include "kitty_encoder.h"
#include "sixel_encoder.h"

namespace console {

// Only the low four bits of a pixel count, so 0x1F marks colour 15; an empty patch leaves every
// entry false.
void patch_colours_used(const ImagePatch& p, bool (&used)[kVgaColours]) {
  for (bool& u : used) u = false;
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.stride;
    for (int x = 0; x < p.width; ++x) used[row[x] & 0x0F] = true;
  }
}

std::unique_ptr<ImageEncoder> make_image_encoder(GraphicsProtocol protocol) {
  switch (protocol) {
    case GraphicsProtocol::kitty: return make_kitty_encoder();
    case GraphicsProtocol::sixel: return make_sixel_encoder();
    case GraphicsProtocol::text: break;
  }
  // Text shares this null with any value outside the enum, so check the result before using it.
  return nullptr;
}

}  // namespace console
