// keyprobe: a test program for the terminal backend on its own. It draws all 256 glyphs
// and the 16 colours, then shows every key it decodes as "key [ascii]" or
// "key [0,scan]", and ends on q, on end of input or on SIGTERM/SIGHUP/SIGINT/SIGQUIT,
// putting the terminal back. Usage: keyprobe [--mode N] [--pidfile FILE]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backend.h"
#include "screen.h"
#include "signals.h"
#include "terminal_backend.h"
#include "terminal_capability.h"
#include "vga_palette.h"

using namespace console;

namespace {

constexpr int64_t kTickUs = 54925;  // the PC timer: 18.2 ticks a second
constexpr int kGlyphRow = 3, kGlyphsPerRow = 32;
constexpr int kColourRow = 12, kSampleRow = 13, kLogTitleRow = 15, kLogFirstRow = 16;
constexpr TextAttribute kTitle = 0x1F, kBody = 0x07, kBlinking = 0x8E, kShades = 0x4E,
                        kStatus = 0x70;

// Writes `text` at (x, y) in `attr`, clipped to the row.
void put_text(Screen& s, int x, int y, const char* text, TextAttribute attr) {
  for (; *text && x <= s.cols; ++text, ++x) {
    uint8_t* c = cell_at(s, x, y);
    c[0] = static_cast<uint8_t>(*text);
    c[1] = attr;
  }
}

void put_cell(Screen& s, int x, int y, uint8_t glyph, TextAttribute attr) {
  if (!on_screen(s, x, y)) return;
  uint8_t* c = cell_at(s, x, y);
  c[0] = glyph;
  c[1] = attr;
}

void draw_pattern(Screen& s, const char* depth) {
  for (int x = 1; x <= s.cols; ++x) put_cell(s, x, 1, ' ', kTitle);
  char title[80];
  std::snprintf(title, sizeof title, " keyprobe  %s  q quits", depth);
  put_text(s, 1, 1, title, kTitle);
  for (int g = 0; g < 256; ++g)
    put_cell(s, 1 + g % kGlyphsPerRow, kGlyphRow + g / kGlyphsPerRow, static_cast<uint8_t>(g), kBody);
  for (int c = 0; c < 16; ++c) put_cell(s, 1 + c, kColourRow, 0xDB, static_cast<TextAttribute>(c));
  for (int c = 0; c < 8; ++c) put_cell(s, 18 + c, kColourRow, ' ', static_cast<TextAttribute>(c << 4));
  put_text(s, 1, kSampleRow, "Blink", kBlinking);
  const uint8_t shades[] = {0xB0, 0xB1, 0xB2, 0xDB};
  for (int i = 0; i < 4; ++i) put_cell(s, 8 + i, kSampleRow, shades[i], kShades);
  put_text(s, 1, kLogTitleRow, "Keys, newest last:", kBody);
  char status[48];
  std::snprintf(status, sizeof status, "mode %d %dx%d", s.mode, s.cols, s.rows);
  put_text(s, 1, s.rows, status, kStatus);
  put_cell(s, s.cols, s.rows, '#', kStatus);  // the bottom-right cell must not scroll
}

// Adds one line to the key log, scrolling the log up when it is full.
void log_line(Screen& s, const char* text) {
  const int last = s.rows - 1;
  for (int y = kLogFirstRow; y < last; ++y)
    for (int x = 1; x <= s.cols; ++x) {
      uint8_t* to = cell_at(s, x, y);
      const uint8_t* from = cell_at(s, x, y + 1);
      to[0] = from[0];
      to[1] = from[1];
    }
  for (int x = 1; x <= s.cols; ++x) put_cell(s, x, last, ' ', kBody);
  put_text(s, 1, last, text, kBody);
}

void log_key(Screen& s, const KeyEvent& k) {
  char line[48];
  if (k.ascii == 0)
    std::snprintf(line, sizeof line, "key [0,%d]", k.scan);
  else
    std::snprintf(line, sizeof line, "key [%d] %c", k.ascii, k.ascii >= 32 ? k.ascii : ' ');
  log_line(s, line);
}

}  // namespace

int main(int argc, char** argv) {
  int mode = 3;
  const char* pidfile = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
      mode = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--pidfile") == 0 && i + 1 < argc) {
      pidfile = argv[++i];
    } else {
      std::fprintf(stderr, "usage: keyprobe [--mode N] [--pidfile FILE]\n");
      return 2;
    }
  }
  // The console's signal handling: SIGTERM, SIGHUP, SIGINT and SIGQUIT are recorded and
  // wake the wait below; a fatal signal puts the terminal back through the backend.
  signals_install();
  Backend* const backend = make_terminal_backend();
  if (!backend) {
    std::fprintf(stderr, "keyprobe: no terminal (/dev/tty cannot be opened)\n");
    return 2;
  }
  if (pidfile) {
    if (FILE* f = std::fopen(pidfile, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }

  Screen s;
  screen_set_mode(s, mode);
  draw_pattern(s, colour_depth_name(colour_depth_from_env()));
  s.cursor_x = 1;
  s.cursor_y = s.rows - 1;

  std::vector<TimedKey> keys;
  int64_t next_tick = backend->now_us() + kTickUs;
  bool quit = false;
  int quit_signal = 0;
  while (!quit && !quit_signal) {
    backend->present(s, true);
    keys.clear();
    backend->wait_keys(next_tick, keys);
    const int64_t now = backend->now_us();
    while (next_tick <= now) next_tick += kTickUs;
    if (backend->take_break()) log_line(s, "break");
    for (const TimedKey& k : keys) {
      log_key(s, k.key);
      if (k.key.ascii == 'q') quit = true;
    }
    if (backend->input_ended()) quit = true;
    quit_signal = signals_take_terminating();
    if (!quit_signal && signals_take_interrupt()) quit_signal = SIGINT;
  }
  backend->restore();
  delete backend;
  if (quit_signal) {
    std::fprintf(stderr, "keyprobe: ended by signal %d\n", quit_signal);
    return 128 + quit_signal;
  }
  return 0;
}
