// The two printed forms of a picture: the cell dump and coloured UTF-8 text.
#include "am_render.h"
#include "cp437.h"
#include "vga_palette.h"

namespace am_render {
namespace {

constexpr uint8_t kForegroundBits = 0x0F;
constexpr int kBackgroundShift = 4;
constexpr uint8_t kBackgroundBits = 0x07, kBrightBackgroundBits = 0x0F;
constexpr uint8_t kBlinkBit = 0x80;

const uint8_t* cell(const Picture& p, int x, int y) {
  return &p.cells[(static_cast<size_t>(y) * p.cols + x) * 2];
}

// The SGR sequence that shows attribute `a` at `depth`, from a reset, with blink when it is
// set (with `bright` backgrounds, bit 7 is the background's intensity instead): the
// console's own colour parameters between "ESC[0;" and "m".
void print_attribute(uint8_t a, bool bright, console::ColourDepth depth, FILE* out) {
  char sgr[console::kMaxSgrBytes];
  const uint8_t bg_bits = bright ? kBrightBackgroundBits : kBackgroundBits;
  size_t n = console::sgr_append(sgr, a & kForegroundBits, (a >> kBackgroundShift) & bg_bits, depth);
  constexpr size_t kIntroducer = 2;  // ESC [; nothing at all when SGR 0 shows `a` already
  const int params = n == 0 ? 0 : static_cast<int>(n - kIntroducer - 1);
  std::fprintf(out, "\x1b[0%s%.*s%sm", params > 0 ? ";" : "", params, sgr + kIntroducer,
               (a & kBlinkBit) && !bright ? ";5" : "");
}

}  // namespace

void print_dump(const Picture& p, FILE* out) {
  std::fprintf(out, "screen %d %d%s\n", p.cols, p.rows, p.bright_backgrounds ? " ice" : "");
  for (int y = 0; y < p.rows; ++y) {
    for (int x = 0; x < p.cols; ++x) {
      const uint8_t* c = cell(p, x, y);
      std::fprintf(out, x == 0 ? "%02x%02x" : " %02x%02x", c[0], c[1]);
    }
    std::fputc('\n', out);
  }
  std::fprintf(out, "cursor %d %d\n", p.cursor_x, p.cursor_y);
}

void print_text(const Picture& p, console::ColourDepth depth, FILE* out) {
  for (int y = 0; y < p.rows; ++y) {
    int last = -1;
    for (int x = 0; x < p.cols; ++x) {
      const uint8_t* c = cell(p, x, y);
      if (c[1] != last) print_attribute(c[1], p.bright_backgrounds, depth, out);
      last = c[1];
      std::fwrite(console::cp437_utf8(c[0]), 1, static_cast<size_t>(console::cp437_utf8_len(c[0])), out);
    }
    std::fputs("\x1b[0m\n", out);
  }
}

}  // namespace am_render
