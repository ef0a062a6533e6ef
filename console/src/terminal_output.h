// What the terminal backend shows the screen with: the text presenter (presenter.h), or
// pictures (graphics_presenter.h) where the terminal draws images and its window holds the
// picture at scale 1 at least. Every size change chooses again; a switch either way
// repaints everything, the pictures taken off first when text takes over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics_presenter.h"
#include "graphics_probe.h"
#include "image_encoder.h"
#include "presenter.h"
#include "raster.h"
#include "screen.h"

namespace console {

class TerminalOutput {
 public:
  explicit TerminalOutput(Presenter text = Presenter()) : text_(std::move(text)) {}

  // Draws pictures with `encoder` where they fit, the window's pixels from the terminal's
  // size and, where it gives none, from its `answers`. False, and text stays, when the
  // raster's fonts cannot be read.
  bool use_graphics(std::unique_ptr<ImageEncoder> encoder, const GraphicsAnswers& answers, bool blink);
  // The terminal's size in cells and, when it says, in pixels (TIOCGWINSZ; 0: not said).
  // The next present repaints everything.
  void resize(int cols, int rows, int px_w, int px_h);
  // The terminal may have been changed behind our back: the next present repaints all.
  void invalidate();
  size_t present(const Screen& s, int64_t now_us, std::string& out);
  int64_t next_blink_change_us(int64_t now_us) const;

  bool graphics() const { return on_; }  // pictures are what it shows now
  int term_cols() const { return text_.term_cols(); }
  int term_rows() const { return text_.term_rows(); }
  int px_w() const { return px_w_; }
  int px_h() const { return px_h_; }

 private:
  Presenter text_;
  std::unique_ptr<RasterFonts> fonts_;
  std::unique_ptr<GraphicsPresenter> graphics_;
  GraphicsAnswers answers_;
  bool sized_ = false;          // a size was given since use_graphics
  int cell_w_ = 0, cell_h_ = 0;  // a cell's pixels as last known
  int px_w_ = 0, px_h_ = 0;      // the pixels the terminal last said
  bool on_ = false;
  bool clear_due_ = false;  // pictures are up that text is to replace
};

}  // namespace console
