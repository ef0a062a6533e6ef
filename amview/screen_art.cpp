// The stored screens and the small screen effects: the run-length stream decoder, the
// whole-image copies, the cursor shapes and the centre-out wipe. The art itself is data
// (art/*.ans, compiled into the amview_art library).
#include "screen_stream_codes.h"
#include "video_memory.h"
#include "viewer.h"

namespace amview {

namespace {

constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundShift = 4;

constexpr int kHelpStartX = 1, kHelpStartY = 2;  // the help image is shown one row lower

// The cursor of the configuration editor: lines 2-4, from the base value 5 the shape was
// always written as.
constexpr uint8_t kCursorBase = 5;
constexpr uint8_t kShownCursorStart = kCursorBase - 3;
constexpr uint8_t kShownCursorEnd = kCursorBase - 1;
constexpr uint8_t kHiddenCursorEnd = 0;
constexpr uint8_t kBiosCursorEmulationBit = 0x01;

// The wipe: 41 steps of 50 ms from the centre column outwards.
constexpr int kWipeSteps = 41;
constexpr unsigned kWipeStepMs = 50;
constexpr int kWipeCentreColumn = 40;
constexpr int kWipeRows = 25;

// Where the decoder stands: the output cell, the start of the current row and the colour.
struct StreamPen {
  console::Screen& screen;
  int x, y;
  int row_start_x, row_start_y;
  uint8_t attribute;
};

// Writes one cell at the pen and moves it on, wrapping to the next row. A cell that falls
// off the screen is dropped; the pen moves on all the same.
void pen_put(StreamPen& pen, uint8_t ch) {
  console::Screen& s = pen.screen;
  if (console::on_screen(s, pen.x, pen.y)) {
    uint8_t* cell = console::cell_at(s, pen.x, pen.y);
    cell[0] = ch;
    cell[1] = pen.attribute;
  }
  if (++pen.x > s.cols) {
    pen.x = 1;
    ++pen.y;
  }
}

// Writes `count` copies of `ch` at the pen.
void pen_run(StreamPen& pen, uint8_t ch, int count) {
  for (int i = 0; i < count; ++i) pen_put(pen, ch);
}

// The row code: down one row from where the current row started, not from the pen, so
// text that ran past the end of a row does not shift the rows after it.
void pen_next_row(StreamPen& pen) {
  ++pen.row_start_y;
  pen.x = pen.row_start_x;
  pen.y = pen.row_start_y;
}

// Foreground code: bits 0-3; background and blink stay.
void pen_foreground(StreamPen& pen, uint8_t code) {
  pen.attribute = static_cast<uint8_t>((pen.attribute & ~kForegroundBits) | code);
}

// Background code: bits 4-6 and blink off; the foreground stays.
void pen_background(StreamPen& pen, uint8_t code) {
  const uint8_t colour = static_cast<uint8_t>(code - kFirstBackgroundCode);
  pen.attribute = static_cast<uint8_t>((pen.attribute & kForegroundBits) | (colour << kBackgroundShift));
}

}  // namespace

// Draws a run-length ScreenStream of `length` bytes straight into the cells from the
// start cell: no cursor move, no scroll. The current colour begins black on black.
void decode_screen_stream(const uint8_t* stream, uint16_t length, int start_x, int start_y) {
  StreamPen pen{console::video_memory(), start_x, start_y, start_x, start_y, 0};
  size_t at = 0;
  const size_t end = length;
  while (at < end) {
    const uint8_t code = stream[at++];
    if (code <= kLastForegroundCode) {
      pen_foreground(pen, code);
    } else if (code <= kLastBackgroundCode) {
      pen_background(pen, code);
    } else if (code == kRowCode) {
      pen_next_row(pen);
    } else if (code == kBlankRunCode) {
      if (end - at < 1) return;  // its count lies beyond the stream: the run is not drawn
      pen_run(pen, console::kBlank, stream[at] + 1);
      at += 1;
    } else if (code == kCharRunCode) {
      if (end - at < 2) return;  // its count or character lies beyond the stream
      pen_run(pen, stream[at + 1], stream[at] + 1);
      at += 2;
    } else {
      pen_put(pen, code);  // 27-255, ESC and the arrows 28-31 among them, are characters
    }
  }
}

// The first start-up screen; cursor, shape and attribute are left as they are.
void show_presents_image() { console::puttext(PresentsImage); }

// The title screen the key-wait marquee runs over.
void show_title_image() { console::puttext(TitleImage); }

// The empty frame of the file browser; the cursor is hidden over it.
void draw_browser_background() {
  console::puttext(BrowserBackground);
  hide_cursor();
}

// The help box. HelpImage is cell pairs, not a stream, but it has always been drawn through
// the decoder from row 2: each (character >= 32, attribute < 16) pair decodes as the
// character in the current colour followed by a foreground code. So it shows one row
// lower than stored, every character in the colour stored with the cell before it, and its
// last stored row falls off the screen. Kept as it always looked.
void show_help_image() {
  decode_screen_stream(HelpImage, console::kImageBytes, kHelpStartX, kHelpStartY);
}

// The visible cursor of the configuration editor: the BIOS byte first (only bit 0 set,
// the others written back as read), then scan lines 2-4.
void show_cursor() {
  uint8_t& control = console::bios_video_control();
  control = static_cast<uint8_t>(control | kBiosCursorEmulationBit);
  console::set_cursor_shape(kShownCursorStart, kShownCursorEnd);
}

// Hides the cursor: the start line's hiding bit (0x20).
void hide_cursor() { console::set_cursor_shape(console::kCursorHidden, kHiddenCursorEnd); }

// Blanks the screen from the centre columns outwards in the current attribute, a pair of
// columns every 50 ms. Step 0 writes column 40 twice; the last step writes only column 80,
// and its blank on row 25 moves the cursor past the end of the screen, which scrolls the
// (by then blank) screen up one row. Both are how the wipe has always run.
void wipe_from_centre() {
  for (int step = 0; step < kWipeSteps; ++step) {
    console::delay(kWipeStepMs);
    for (int row = 1; row <= kWipeRows; ++row) {
      if (kWipeCentreColumn - step >= 1) {
        console::gotoxy(kWipeCentreColumn - step, row);
        console::putch(' ');
      }
      console::gotoxy(kWipeCentreColumn + step, row);
      console::putch(' ');
    }
  }
}

}  // namespace amview
