// Cells to bytes: keeps a copy of what the terminal shows and, for each present, builds in
// one buffer only what changed, with the attribute and cursor position it last sent cached
// so no SGR or cursor move goes out twice. It never touches a file descriptor: the caller
// writes the buffer once.
//
// The screen sits in the middle of a larger terminal, the rest of it black as around the
// picture of a DOS machine's screen; 40-column modes take two terminal columns per cell
// when the terminal is wide enough (wide_glyphs.h). A terminal smaller than the mode shows
// the window of it that holds the cursor (viewport.h); its copy is of the terminal's cells,
// so a move of the window sends only the cells that then differ. When the model's screen
// scrolls, or the window moves up or down, the terminal's lines are moved with it first
// (within a scroll region where the window is not the terminal's whole height) whenever
// that leaves less to send. Below a usable window the terminal gets a short centred
// message instead. Autowrap is expected off: output never relies on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster.h"  // kBlinkHalfPeriodUs: the terminal blinks as the raster does
#include "screen.h"
#include "terminal_capability.h"
#include "viewport.h"
#include "vga_palette.h"

namespace console {

class Presenter {
 public:
  // `blink` false shows blinking cells steadily (the background stays 0-7 either way).
  // With a depth alone, the cursor takes the common xterm sequences.
  explicit Presenter(ColourDepth depth = ColourDepth::truecolor, bool blink = true);
  // The colours and cursor sequences of the terminal `caps` describes.
  Presenter(const TerminalCaps& caps, bool blink);

  // The terminal's size; the next present repaints everything. The window (when the
  // terminal is smaller than the mode) is then where a start at that size would have it.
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
  ViewOrigin view_origin() const { return view_; }
  int term_rows() const { return term_rows_; }
  ColourDepth depth() const { return mode_.depth; }

 private:
  void full_clear(std::string& out);
  void show_too_small(std::string& out);
  void repaint(const Screen& s, const ViewLayout& l, std::string& out);
  void paint_black(int row, int col, int n, std::string& out);
  void paint_margins(int row, std::string& out);
  void move_to(int row, int col, std::string& out);
  void set_colours(int fg, int bg, std::string& out);
  void put_cursor(const Screen& s, std::string& out);
  void hide_cursor(std::string& out);
  void show_cursor(int style, std::string& out);
  int cost_to_show(const Screen& s, ViewOrigin o, int shift, bool hidden_phase) const;
  void follow_lines(const Screen& s, ViewOrigin was, int scrolled, bool hidden_phase,
                    std::string& out);
  void scroll_lines(int shift, std::string& out);
  void draw_cells(const Screen& s, bool hidden_phase, std::string& out);
  void put_cell(uint16_t want, int x, int y, const uint16_t* shown_row, std::string& out);

  ColourMode mode_;
  CursorSequences cursor_;
  bool blink_;
  int term_cols_ = 80, term_rows_ = 25;
  bool valid_ = false;        // shown_ and the caches below match the terminal
  bool message_shown_ = false;  // the too-small message is what the terminal shows
  int shown_cols_ = 0, shown_rows_ = 0, shown_scale_ = 0;  // the mode and scale shown
  int view_cols_ = 0, view_rows_ = 0;  // the window's size in cells
  ViewPlace place_;                    // the terminal columns and rows before the window
  ViewOrigin view_;                    // the model cell in the window's top-left corner
  ViewOrigins origins_;                // where the window of every size would be
  uint32_t scrolls_seen_ = 0;          // the model's scroll count at the last present
  // The window's cells row by row as the terminal shows them, glyph | attribute << 8;
  // kUnknownCell when not known.
  uint16_t shown_[kMaxCells];
  int row_ = 0, col_ = 0;       // terminal cursor, 1-based; 0 = not known
  int fg_ = -1, bg_ = -1;       // colours last selected; -1 = not known
  int cursor_visible_ = -1;     // -1 = not known
  int cursor_style_ = -1;       // cursor style last shown; -1 = not known
  bool has_blink_ = false;      // a blinking cell was presented
  uint64_t bytes_sent_ = 0;
};

}  // namespace console
