// Pictures of the window to terminal bytes, in the terminal's image protocol (kitty
// graphics or sixel). The graphics presenter decides what to draw; an encoder only says it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics_probe.h"
#include "vga_palette.h"

namespace console {

// A rectangle of the window's pixels: palette numbers 0-15 (vga_palette.h gives colours).
struct ImagePatch {
  int x = 0, y = 0;  // its top-left corner, in window pixels from the window's top-left
  int width = 0, height = 0;
  const uint8_t* pixels = nullptr;  // row-major, the first pixel at (x, y)
  int stride = 0;                   // elements from one row to the next
};

// Which of the palette numbers `p` uses: used[c] for colour c.
void patch_colours_used(const ImagePatch& p, bool (&used)[kVgaColours]);

class ImageEncoder {
 public:
  virtual ~ImageEncoder() = default;
  // A new window: one character cell and the whole window in pixels. Whatever was drawn
  // before is forgotten; the next patch drawn should be the whole window.
  virtual void start(int cell_px_w, int cell_px_h, int window_px_w, int window_px_h) = 0;
  // Grows a rectangle (window pixels) to the nearest one the protocol can place (sixel
  // starts an image at a cell's top-left corner); it stays inside the window.
  virtual void align(int& x, int& y, int& w, int& h) const = 0;
  // Appends the bytes that draw `p` over what the terminal shows there. The cursor is
  // anywhere afterwards.
  virtual void draw(const ImagePatch& p, std::string& out) = 0;
  // Appends the bytes that take every image this encoder put up off the terminal.
  virtual void clear(std::string& out) = 0;
};

// The encoder of `protocol` (kitty or sixel); nullptr for text.
std::unique_ptr<ImageEncoder> make_image_encoder(GraphicsProtocol protocol);

}  // namespace console
