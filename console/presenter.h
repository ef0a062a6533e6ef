// Cells to bytes: keeps a copy of what the terminal shows and, for each present, builds in
// one buffer only what changed, with the attribute and cursor position it last sent cached
// so no SGR or cursor move goes out twice. It never touches a file descriptor: the caller
// writes the buffer once.
//
// The screen sits in the terminal's top-left corner; 40-column modes take two terminal
// columns per cell when the terminal is wide enough. A terminal smaller than the mode gets
// a short centred message instead. Autowrap is expected off: output never relies on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "screen.h"
#include "vga_palette.h"

namespace console {

// The VGA blinks at 70 frames per second / 32: 16 frames shown, 16 hidden.
constexpr int64_t kBlinkHalfPeriodUs = 228571;

class Presenter {
 public:
  // `blink` false shows blinking cells steadily (the background stays 0-7 either way).
  explicit Presenter(ColourDepth depth = ColourDepth::truecolor, bool blink = true);

  // The terminal's size; the next present repaints everything.
  void resize(int term_cols, int term_rows);
  // Forgets what the terminal shows (after suspension, or when it may have been changed
  // behind our back), so the next present repaints everything.
  void invalidate();
  // Appends to `out` the bytes that make the terminal show `s` as it should look at
  // `now_us` (the time decides the blink phase); returns how many it appended.
  size_t present(const Screen& s, int64_t now_us, std::string& out);
  // When the blinking cells last presented next change phase; INT64_MAX when none blink.
  int64_t next_blink_change_us(int64_t now_us) const;

  uint64_t bytes_sent() const { return bytes_sent_; }
  int term_cols() const { return term_cols_; }
  int term_rows() const { return term_rows_; }
  ColourDepth depth() const { return depth_; }

 private:
  void full_clear(std::string& out);
  void show_too_small(const Screen& s, std::string& out);
  void move_to(int row, int col, std::string& out);
  void set_colours(int fg, int bg, std::string& out);
  void put_cursor(const Screen& s, int scale, std::string& out);

  ColourDepth depth_;
  bool blink_;
  int term_cols_ = 80, term_rows_ = 25;
  bool valid_ = false;        // shown_ and the caches below match the terminal
  bool message_shown_ = false;  // the too-small message is what the terminal shows
  int shown_cols_ = 0, shown_rows_ = 0, shown_scale_ = 0;
  uint16_t shown_[kMaxCells];   // glyph | attribute << 8 as shown; kUnknownCell when not known
  int row_ = 0, col_ = 0;       // terminal cursor, 1-based; 0 = not known
  int fg_ = -1, bg_ = -1;       // colours last selected; -1 = not known
  int cursor_visible_ = -1;     // -1 = not known
  int cursor_style_ = -1;       // DECSCUSR value last sent; -1 = not known
  bool has_blink_ = false;      // a blinking cell was presented
  uint64_t bytes_sent_ = 0;
};

}  // namespace console
