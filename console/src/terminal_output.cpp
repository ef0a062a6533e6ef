#include "terminal_output.h"

namespace console {

bool TerminalOutput::use_graphics(std::unique_ptr<ImageEncoder> encoder, const GraphicsAnswers& answers,
                                  bool blink) {
  if (!encoder) return false;
  auto fonts = std::make_unique<RasterFonts>();
  std::string error;
  // No VGA font to draw with: text, as on a terminal without images. Nothing is said:
  // the terminal is the program's screen and there is no log.
  if (!raster_fonts_load(*fonts, "", error)) return false;
  fonts_ = std::move(fonts);
  graphics_ = std::make_unique<GraphicsPresenter>(std::move(encoder), *fonts_, blink);
  answers_ = answers;
  sized_ = false;
  cell_w_ = answers.cell_px_w, cell_h_ = answers.cell_px_h;
  return true;
}

void TerminalOutput::resize(int cols, int rows, int px_w, int px_h) {
  text_.resize(cols, rows);
  px_w_ = px_w, px_h_ = px_h;
  if (!graphics_) return;
  // The text area's size the terminal answered holds only for the size it had then; a
  // cell's pixels stay as they were (the answer, or what the last size gave).
  const int text_w = sized_ ? 0 : answers_.text_px_w, text_h = sized_ ? 0 : answers_.text_px_h;
  const WindowPixels w = window_pixels(text_.term_cols(), text_.term_rows(), px_w, px_h, text_w, text_h,
                                       cell_w_, cell_h_);
  sized_ = true;
  if (w.cell_w > 0) cell_w_ = w.cell_w, cell_h_ = w.cell_h;
  graphics_->resize(text_.term_cols(), text_.term_rows(), w);
  const bool on = graphics_->usable();
  if (on_ && !on) clear_due_ = true;
  on_ = on;
}

void TerminalOutput::invalidate() {
  text_.invalidate();
  if (graphics_) graphics_->invalidate();
}

size_t TerminalOutput::present(const Screen& s, int64_t now_us, std::string& out) {
  const size_t start = out.size();
  if (clear_due_) {
    graphics_->clear(out);
    text_.invalidate();
    clear_due_ = false;
  }
  if (on_) graphics_->present(s, now_us, out);
  else text_.present(s, now_us, out);
  return out.size() - start;
}

int64_t TerminalOutput::next_blink_change_us(int64_t now_us) const {
  return on_ ? graphics_->next_blink_change_us(now_us) : text_.next_blink_change_us(now_us);
}

}  // namespace console
