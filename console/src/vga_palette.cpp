#include "vga_palette.h"

#include <cstdlib>
#include <cstring>

#include "conio.h"

namespace console {
namespace {

constexpr Rgb kVga[kVgaColours] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};


constexpr int kCubeFirst = 16, kCubeSide = 6, kGreyFirst = 232, kGreyCount = 24;
constexpr int kCubeLevel[kCubeSide] = {0, 95, 135, 175, 215, 255};

// TERM values (substrings) of terminals that take 24-bit colour whatever COLORTERM says.
constexpr const char* kTruecolourTerms[] = {"kitty", "alacritty", "-direct", "foot",
                                            "wezterm", "contour", "ghostty", "iterm2"};

Rgb xterm256_rgb(int n) {
  if (n >= kGreyFirst) {
    uint8_t v = static_cast<uint8_t>(8 + 10 * (n - kGreyFirst));
    return {v, v, v};
  }
  int i = n - kCubeFirst;
  return {uint8_t(kCubeLevel[i / 36]), uint8_t(kCubeLevel[(i / 6) % 6]), uint8_t(kCubeLevel[i % 6])};
}

int distance2(Rgb a, Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int nearest_xterm256(Rgb c) {
  int best = kCubeFirst, best_d = distance2(c, xterm256_rgb(kCubeFirst));
  for (int n = kCubeFirst + 1; n < kGreyFirst + kGreyCount; ++n) {
    int d = distance2(c, xterm256_rgb(n));
    if (d < best_d) best = n, best_d = d;
  }
  return best;
}

struct Xterm256Map {
  int entry[kVgaColours];
};

const Xterm256Map& xterm256_map() {
  static const Xterm256Map m = [] {
    Xterm256Map r{};
    for (int c = 0; c < kVgaColours; ++c) r.entry[c] = nearest_xterm256(kVga[c]);
    return r;
  }();
  return m;
}

// Appends decimal `v` at `p`; returns the new end.
char* put_num(char* p, int v) {
  char tmp[4];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *p++ = tmp[--n];
  return p;
}

// Appends the SGR parameters that select colour `c` as foreground or background.
char* put_colour(char* p, int c, bool background, ColourDepth d) {
  switch (d) {
    case ColourDepth::truecolor: {
      Rgb v = kVga[c & 15];
      p = put_num(p, background ? 48 : 38);
      *p++ = ';', *p++ = '2', *p++ = ';';
      p = put_num(p, v.r), *p++ = ';';
      p = put_num(p, v.g), *p++ = ';';
      return put_num(p, v.b);
    }
    case ColourDepth::c256:
      p = put_num(p, background ? 48 : 38);
      *p++ = ';', *p++ = '5', *p++ = ';';
      return put_num(p, vga_xterm256(c));
    case ColourDepth::c16:
    default: {
      int ansi = colour::kAnsiPcOrder[c & 7];
      bool bright = (c & 8) != 0;
      return put_num(p, (background ? (bright ? 100 : 40) : (bright ? 90 : 30)) + ansi);
    }
  }
}

}  // namespace

Rgb vga_rgb(int c) { return kVga[c & 15]; }

ColourDepth colour_depth_for(const char* term, const char* colorterm) {
  const char* t = term ? term : "";
  if (std::strcmp(t, "linux") == 0 || std::strncmp(t, "linux-", 6) == 0) return ColourDepth::c16;
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::truecolor;
  for (const char* known : kTruecolourTerms)
    if (std::strstr(t, known)) return ColourDepth::truecolor;
  if (std::strstr(t, "256color") || std::strstr(t, "256colour")) return ColourDepth::c256;
  return ColourDepth::c16;
}

ColourDepth colour_depth_from_env() {
  return colour_depth_for(std::getenv("TERM"), std::getenv("COLORTERM"));
}

const char* colour_depth_name(ColourDepth d) {
  switch (d) {
    case ColourDepth::truecolor:
      return "truecolor";
    case ColourDepth::c256:
      return "256";
    default:
      return "16";
  }
}

int vga_xterm256(int c) { return xterm256_map().entry[c & 15]; }

size_t sgr_append(char* out, int fg, int bg, ColourDepth d) {
  if (fg < 0 && bg < 0) return 0;
  char* p = out;
  *p++ = '\x1b', *p++ = '[';
  if (fg >= 0) p = put_colour(p, fg, false, d);
  if (fg >= 0 && bg >= 0) *p++ = ';';
  if (bg >= 0) p = put_colour(p, bg, true, d);
  *p++ = 'm';
  return static_cast<size_t>(p - out);
}

std::string sgr_for_attribute(TextAttribute a, ColourDepth d) {
  char buf[kMaxSgrBytes];
  size_t n = sgr_append(buf, a & 0x0F, (a >> 4) & 0x07, d);
  return std::string(buf, n);
}

}  // namespace console
