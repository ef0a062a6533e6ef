// The screen model as pictures in the terminal: the raster of the screen (raster.h, 9
// pixels a cell) at the largest whole scale the window holds, centred on a cell boundary,
// the terminal's cells around it black text. Like the text presenter it keeps what the
// terminal shows, per cell (character, attribute, the blink phase and the cursor drawn in
// it), and sends only what changed: the changed cells gathered into a few rectangles, each
// grown to what the protocol can place, filled from the raster and said by the encoder
// (image_encoder.h). A blink or cursor phase change re-sends only the cells it changes. It
// never touches a file descriptor: the caller writes the buffer once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image_encoder.h"
#include "raster.h"
#include "screen.h"

namespace console {

// The picture's pixel size at scale 1 that every text mode fits in (80 or doubled 40
// columns of 9 pixels, 25 rows of 16 or 50 of 8): a smaller window gets text.
constexpr int kPictureWidth = 720, kPictureHeight = 400;

// The window in pixels: one cell and the area the cells cover. Zero when not known.
struct WindowPixels {
  int cell_w = 0, cell_h = 0;
  int width = 0, height = 0;  // at most the cells' area, so a picture never reaches past them
};

// The window of `cols` x `rows` cells in pixels: from the terminal's own pixel fields
// (TIOCGWINSZ) when it gives them, else from `text_w` x `text_h` (its answer about the text
// area), else from a cell's pixels `cell_w` x `cell_h` times the cells (its answer about a
// cell, or the cell as it was before a resize).
WindowPixels window_pixels(int cols, int rows, int ws_xpixel, int ws_ypixel, int text_w,
                           int text_h, int cell_w, int cell_h);

// The largest scale (1 - kMaxRasterScale) at which a `width` x `height` picture fits the
// window; 0 when it does not fit even at 1.
int picture_scale(const WindowPixels& w, int width, int height);

class GraphicsPresenter {
 public:
  // `fonts` must outlive it. `blink` false shows blinking cells and the cursor steadily.
  GraphicsPresenter(std::unique_ptr<ImageEncoder> encoder, const RasterFonts& fonts, bool blink);

  // The terminal's size in cells and its window in pixels; the next present repaints all.
  void resize(int term_cols, int term_rows, const WindowPixels& window);
  // Forgets what the terminal shows, so the next present repaints everything.
  void invalidate();
  // True when the window holds the picture of every text mode at scale 1 at least.
  bool usable() const { return picture_scale(window_, kPictureWidth, kPictureHeight) >= 1; }
  // Appends to `out` the bytes that make the terminal show `s` as it looks at `now_us`
  // (the time decides the blink phases); returns how many. Nothing when not usable().
  size_t present(const Screen& s, int64_t now_us, std::string& out);
  // When what was last presented next changes by a blink phase (blinking cells or the
  // cursor); INT64_MAX when nothing blinks, or blink is off.
  int64_t next_blink_change_us(int64_t now_us) const;
  // Appends the bytes that take every picture off the terminal (for text, or leaving); the
  // next present repaints everything.
  void clear(std::string& out);

  uint64_t bytes_sent() const { return bytes_sent_; }
  int scale() const { return scale_; }

 private:
  // A rectangle of cells, first and last column and row, 0-based.
  struct CellRect {
    int x0, y0, x1, y1;
  };
  void repaint(const Raster& r, std::string& out);
  void paint_margins(std::string& out);
  void draw_rect(const Raster& r, int px, int py, int pw, int ph, std::string& out);
  void changed_rects(std::vector<CellRect>& rects) const;
  uint32_t wanted_cell(const Raster& r, int i);

  std::unique_ptr<ImageEncoder> encoder_;
  const RasterFonts& fonts_;
  bool blink_;
  bool glyph_blank_[kFontGlyphs][2] = {};  // per glyph: no pixel set (tall font, short font)
  int term_cols_ = 80, term_rows_ = 25;
  WindowPixels window_;
  bool valid_ = false;  // shown_ is what the terminal shows
  // The picture shown: its mode's geometry, scale and top-left corner in window pixels.
  int shown_cols_ = 0, shown_rows_ = 0, shown_cell_w_ = 0, shown_cell_h_ = 0;
  int scale_ = 0, left_ = 0, top_ = 0;
  uint32_t shown_[kMaxCells] = {};  // what each cell shows (wanted_cell's form)
  uint32_t wanted_[kMaxCells] = {};
  std::vector<uint8_t> patch_, row_;
  bool has_blink_ = false;          // a cell shown blinks
  bool cursor_blinks_ = false;      // the cursor is on the picture and blinks
  uint64_t bytes_sent_ = 0;
};

}  // namespace console
