// Stand-ins for what the configuration editor and the screen saver take from two modules
// still being written: the stored screens (screen_art.cpp) and the program flow
// (amview_flow.cpp). Small and plain; this file goes away when those modules arrive.
#include <cstdio>
#include <string>

#include "backend.h"
#include "dosfs.h"
#include "viewer.h"

namespace amview {

// ---- From the stored screens ------------------------------------------------------------

// The configuration screen as its run-length bytes, row by row from row 2.
const uint8_t ConfigScreenStream[kConfigScreenStreamBytes] = {
    // row 2
    15, 16, 24,
    // row 3
    24,
    // row 4
    25, 33, 8, 45, 32, 7, 67, 15, 111, 110, 102, 105, 103, 32, 8, 45, 24,
    // row 5
    25, 22, 7, 45, 32, 15, 80, 114, 101, 115, 115, 32, 8, 69, 78, 84, 69, 82, 32, 15, 84,
    111, 32, 82, 101, 116, 97, 105, 110, 32, 67, 117, 114, 114, 101, 110, 116, 32, 7, 45, 24,
    // row 6
    24,
    // row 7
    25, 15, 13, 218, 26, 45, 196, 191, 24,
    // row 8
    25, 15, 179, 5, 67, 13, 117, 114, 114, 101, 110, 5, 116, 32, 13, 68, 105, 114, 101, 5,
    99, 13, 116, 111, 114, 5, 121, 32, 15, 45, 62, 25, 25, 13, 179, 24,
    // row 9
    25, 15, 179, 5, 69, 13, 110, 116, 101, 5, 114, 32, 13, 78, 101, 119, 32, 5, 68, 13, 105,
    114, 101, 99, 116, 111, 114, 5, 121, 15, 58, 32, 17, 25, 24, 13, 16, 179, 24,
    // row 10
    25, 15, 179, 5, 67, 13, 117, 114, 114, 101, 110, 5, 116, 32, 13, 70, 105, 108, 5, 101,
    32, 13, 77, 97, 115, 5, 107, 32, 15, 45, 62, 25, 25, 13, 179, 24,
    // row 11
    25, 15, 179, 5, 69, 13, 110, 116, 101, 5, 114, 32, 13, 78, 101, 119, 32, 70, 105, 5,
    108, 13, 101, 32, 77, 97, 115, 5, 107, 15, 58, 32, 17, 25, 11, 16, 25, 12, 13, 179, 24,
    // row 12
    25, 15, 179, 5, 67, 13, 117, 114, 114, 101, 110, 5, 116, 32, 13, 68, 101, 108, 97, 121,
    32, 5, 83, 13, 112, 101, 101, 100, 32, 15, 45, 62, 25, 23, 13, 179, 24,
    // row 13
    25, 15, 179, 25, 3, 69, 110, 116, 101, 114, 32, 78, 101, 119, 32, 5, 83, 13, 112, 101,
    101, 5, 100, 15, 58, 32, 17, 32, 32, 16, 25, 22, 13, 179, 24,
    // row 14
    25, 15, 192, 26, 45, 196, 217, 24,
    // row 15-26
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
};

// Cells of SaverImage: blanks white on black, and on row 8 from column 26 the saver's one
// line of text.
#define AM_CELL 32, 15
#define AM_CELLS_10 AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL
#define AM_ROW AM_CELLS_10, AM_CELLS_10, AM_CELLS_10, AM_CELLS_10, AM_CELLS_10, AM_CELLS_10, AM_CELLS_10, AM_CELLS_10
const uint8_t SaverImage[console::kImageBytes] = {
    AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW,
    // row 8: 25 blanks, "ANSI Orbit v0.9\xE1 Screen Saver" (columns 26-54), 26 blanks
    AM_CELLS_10, AM_CELLS_10, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL,
    'A', 15, 'N', 13, 'S', 13, 'I', 5, ' ', 12,
    'O', 15, 'r', 13, 'b', 13, 'i', 13, 't', 5, ' ', 12,
    'v', 15, '0', 13, '.', 4, '9', 13, 0xE1, 5, ' ', 15,
    'S', 7, 'c', 7, 'r', 7, 'e', 7, 'e', 7, 'n', 7, ' ', 7, 'S', 7, 'a', 7, 'v', 7, 'e', 7, 'r', 7,
    AM_CELLS_10, AM_CELLS_10, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL, AM_CELL,
    AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW,
    AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW, AM_ROW};
#undef AM_ROW
#undef AM_CELLS_10
#undef AM_CELL

// Draws a run-length stream straight into the cells from (start_x, start_y).
void decode_screen_stream(const uint8_t* stream, uint16_t length, int start_x, int start_y) {
  console::Screen& s = console::console_screen();
  uint8_t attr = 0;
  int row_start = (start_y - 1) * s.cols + (start_x - 1);
  int pos = row_start;
  auto put = [&](uint8_t ch) {
    if (pos >= 0 && pos < s.cols * s.rows) {
      s.video[pos * 2] = ch;
      s.video[pos * 2 + 1] = attr;
    }
    ++pos;
  };
  for (uint16_t i = 0; i < length;) {
    uint8_t b = stream[i++];
    if (b <= 15) {
      attr = static_cast<uint8_t>((attr & 0xF0) | b);
    } else if (b <= 23) {
      attr = static_cast<uint8_t>((attr & 0x0F) | ((b - 16) << 4));
    } else if (b == 24) {
      row_start += s.cols;
      pos = row_start;
    } else if (b == 25) {
      if (i + 1 > length) return;
      int n = stream[i++] + 1;
      while (n-- > 0) put(' ');
    } else if (b == 26) {
      if (i + 2 > length) return;
      int n = stream[i] + 1;
      uint8_t c = stream[i + 1];
      i += 2;
      while (n-- > 0) put(c);
    } else {
      put(b);
    }
  }
}

// The cursor on: bit 0 of the video control byte, then scan lines 2 to 4.
void show_cursor() {
  console::bios_video_control() |= 0x01;
  console::set_cursor_shape(2, 4);
}

// ---- From the program flow --------------------------------------------------------------

ViewerConfig viewer_config;
std::string start_directory;

// "Runtime error NNN at PLACE." and exit code n, with the saver's hooks taken off first.
void error_end(int n, const std::string& place) {
  if (saver_hooks_installed()) remove_saver_hooks();
  char number[8];
  std::snprintf(number, sizeof number, "%03d", n);
  console::console_end(n, std::string("Runtime error ") + number + " at " + place + ".\r\n");
}

// The seven lines of CONFIG, written atomically in the current directory.
void write_config() {
  std::string text = viewer_config.directory + "\n" + viewer_config.mask + "\n" +
                     std::to_string(viewer_config.speed) + "\n\n" +
                     ";Line 1 - Directory to search for files\n" + ";Line 2 - File Mask\n" +
                     ";Line 3 - Delay Speed [0-10] (0 Being Fastest)\n";
  dosfs::DosError e = dosfs::write_text_file("config", text);
  if (e != dosfs::kOk) error_end(e, "writing CONFIG");
}

}  // namespace amview
