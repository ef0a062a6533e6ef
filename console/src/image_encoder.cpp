// The encoder of each protocol.
#include "image_encoder.h"

#include "kitty_encoder.h"
#include "sixel_encoder.h"

namespace console {

std::unique_ptr<ImageEncoder> make_image_encoder(GraphicsProtocol protocol) {
  switch (protocol) {
    case GraphicsProtocol::kitty: return make_kitty_encoder();
    case GraphicsProtocol::sixel: return make_sixel_encoder();
    case GraphicsProtocol::text: break;
  }
  return nullptr;
}

}  // namespace console
