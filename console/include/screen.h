// The screen model: the single truth of what the PC text screen shows. Every console
// operation changes it; backends only mirror it. Plain data, as the video memory was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

using TextAttribute = uint8_t;

constexpr int kImageBytes = 4000;                     // one ScreenImage: 80 x 25 cells
constexpr int kScratchBytes = 2;                      // the two bytes behind the cells
constexpr int kVideoBytes = kImageBytes + kScratchBytes;
constexpr int kMaxCells = kImageBytes / 2;            // every text mode fits 2000 cells
constexpr TextAttribute kLightGreyOnBlack = 0x07;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kCursorHidden = 0x20;               // cursor start line bit that hides it
constexpr uint8_t kDefaultCursorStart = 6, kDefaultCursorEnd = 7;
constexpr uint8_t kDefaultBiosVideoControl = 0x60;

struct Screen {
  // Cells row by row from the top, each (code page 437 byte, TextAttribute), then the two
  // scratch bytes. In 40-column modes only the first cols * rows cells are shown.
  uint8_t video[kVideoBytes] = {};
  int mode = 3;
  int cols = 80;
  int rows = 25;
  int cursor_x = 1;  // 1-based column
  int cursor_y = 1;  // 1-based row
  TextAttribute attribute = kLightGreyOnBlack;
  uint8_t cursor_start = kDefaultCursorStart;
  uint8_t cursor_end = kDefaultCursorEnd;
  uint8_t bios_video_control = kDefaultBiosVideoControl;
  uint32_t beeps = 0;  // BEL count, for tests and backends
  // Whole-screen scrolls so far (wrapping), so a backend can move the terminal's lines
  // with the model's instead of sending every row again.
  uint32_t scrolls = 0;
  // The VGA with its blink bit turned off (iCE colours): bit 7 of an attribute is then the
  // background's intensity (backgrounds 8-15) and nothing blinks. Off, as DOS left it; a
  // program that shows such a piece sets it while the piece is shown. A mode set keeps it.
  bool bright_backgrounds = false;
};

// The geometry of a text mode; unknown modes are 80 x 25 colour.
struct ModeGeometry {
  int mode, cols, rows;
};
ModeGeometry mode_geometry(int mode);

inline uint8_t* cell_at(Screen& s, int x, int y) { return &s.video[((y - 1) * s.cols + (x - 1)) * 2]; }
inline const uint8_t* cell_at(const Screen& s, int x, int y) {
  return &s.video[((y - 1) * s.cols + (x - 1)) * 2];
}
inline bool on_screen(const Screen& s, int x, int y) {
  return x >= 1 && x <= s.cols && y >= 1 && y <= s.rows;
}

// Selects a text mode: new geometry, all cells blank light grey on black, cursor home.
void screen_set_mode(Screen& s, int mode);
// Fills every cell with blanks in `attr`.
void screen_fill(Screen& s, TextAttribute attr);
// Blanks from (x, y) to the end of that row in `attr`.
void screen_clear_to_eol(Screen& s, int x, int y, TextAttribute attr);
// Moves all rows up one; the new bottom row is blank in `attr`.
void screen_scroll_up(Screen& s, TextAttribute attr);
// Cursor to the next row, same column; scrolls (new row in `attr`) on the last row.
void screen_line_feed(Screen& s, TextAttribute attr);
// Writes one glyph at the cursor in `attr` and advances. With wrap on, a glyph in the last
// column moves the cursor at once to column 1 of the next row, scrolling (new row in
// `attr`) below the last row; with wrap off the cursor stays on the last column.
inline void screen_put_glyph(Screen& s, uint8_t ch, TextAttribute attr, bool wrap = true) {
  uint8_t* c = cell_at(s, s.cursor_x, s.cursor_y);
  c[0] = ch;
  c[1] = attr;
  if (s.cursor_x < s.cols) {
    ++s.cursor_x;
  } else if (wrap) {
    s.cursor_x = 1;
    screen_line_feed(s, attr);
  }
}

}  // namespace console
