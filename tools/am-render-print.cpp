// The two printed forms of a picture: the cell dump and coloured UTF-8 text.
#include "am-render.h"
#include "cp437.h"
#include "vga_palette.h"

namespace am_render {
namespace {

constexpr uint8_t kForegroundBits = 0x0F;
constexpr int kBackgroundShift = 4;
constexpr uint8_t kBackgroundBits = 0x07;
constexpr uint8_t kBlinkBit = 0x80;

const uint8_t* cell(const Picture& p, int x, int y) {
  return &p.cells[(static_cast<size_t>(y) * p.cols + x) * 2];
}

// The SGR sequence that shows attribute `a`: 24-bit VGA colours, and blink when it is set.
void print_attribute(uint8_t a, FILE* out) {
  console::Rgb fg = console::vga_rgb(a & kForegroundBits);
  console::Rgb bg = console::vga_rgb((a >> kBackgroundShift) & kBackgroundBits);
  std::fprintf(out, "\x1b[0;38;2;%d;%d;%d;48;2;%d;%d;%d%sm", fg.r, fg.g, fg.b, bg.r, bg.g, bg.b,
               a & kBlinkBit ? ";5" : "");
}

}  // namespace

void print_dump(const Picture& p, FILE* out) {
  std::fprintf(out, "screen %d %d\n", p.cols, p.rows);
  for (int y = 0; y < p.rows; ++y) {
    for (int x = 0; x < p.cols; ++x) {
      const uint8_t* c = cell(p, x, y);
      std::fprintf(out, x == 0 ? "%02x%02x" : " %02x%02x", c[0], c[1]);
    }
    std::fputc('\n', out);
  }
  std::fprintf(out, "cursor %d %d\n", p.cursor_x, p.cursor_y);
}

void print_text(const Picture& p, FILE* out) {
  for (int y = 0; y < p.rows; ++y) {
    int last = -1;
    for (int x = 0; x < p.cols; ++x) {
      const uint8_t* c = cell(p, x, y);
      if (c[1] != last) print_attribute(c[1], out);
      last = c[1];
      std::fwrite(console::cp437_utf8(c[0]), 1, static_cast<size_t>(console::cp437_utf8_len(c[0])), out);
    }
    std::fputs("\x1b[0m\n", out);
  }
}

}  // namespace am_render
