/*
 * Builds the SGR sequences that take a terminal from the colours it shows to the ones wanted, and
 * picks a colour depth from what is known of the terminal. sgr_change is the centre: it hands the
 * 8-colour and colourless depths to attribute_change, where bold and reverse come into play, and
 * the other depths to colour_change. sgr_append and sgr_for_attribute reach it with nothing known
 * about the colours shown. The caller keeps track of those colours; the one thing kept here is the
 * 256-colour map, built on first use.
 */
#include "vga_palette.h"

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


// The cube fills entries 16 to 231 (6 * 6 * 6 = 216 of them) and the greys 232 to 255, so the two
// ranges meet without a gap.
constexpr int kCubeFirst = 16, kCubeSide = 6, kGreyFirst = 232, kGreyCount = 24;
constexpr int kCubeLevel[kCubeSide] = {0, 95, 135, 175, 215, 255};

// TERM values (substrings) of terminals that take 24-bit colour whatever COLORTERM says.
constexpr const char* kTruecolourTerms[] = {"kitty", "alacritty", "-direct", "foot",
                                            "wezterm", "contour", "ghostty", "iterm2"};

// `n` must be 16 to 255, as a smaller one would index kCubeLevel below zero. Entry 130 gives i =
// 114, so levels 3, 1 and 0, which is AF5F00.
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
    // The strict comparison keeps the lower entry on a tie.
    if (d < best_d) best = n, best_d = d;
  }
  return best;
}

bool colorterm_says_truecolor(const char* colorterm) {
  return colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

struct Xterm256Map {
  int entry[kVgaColours];
};

const Xterm256Map& xterm256_map() {
  // A local static is filled once, even with several threads, so the search over 240 entries for
  // each colour is not repeated.
  static const Xterm256Map m = [] {
    Xterm256Map r{};
    for (int c = 0; c < kVgaColours; ++c) r.entry[c] = nearest_xterm256(kVga[c]);
    return r;
  }();
  return m;
}

// Appends decimal `v` at `p`; returns the new end.
char* put_num(char* p, int v) {
  // Holds four digits, so `v` must be 0 to 9999. Digits come out lowest first and are copied
  // backwards; the do loop makes 0 come out as one digit.
  char tmp[4];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *p++ = tmp[--n];
  return p;
}

// Appends the SGR parameters that select colour `c` as foreground or background at one of
// the colour depths (truecolor, 256, 16); at 8 the bright half is the same colour.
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
    default: {
      // VGA numbers have blue in bit 0 where ANSI has red, so the low three bits go through a
      // table before the base is added.
      int ansi = colour::kAnsiPcOrder[c & 7];
      bool bright = d == ColourDepth::c16 && (c & 8) != 0;
      return put_num(p, (background ? (bright ? 100 : 40) : (bright ? 90 : 30)) + ansi);
    }
  }
}

constexpr int kLightGrey = 7, kDarkGrey = 8;

// Whether foreground `fg` (-1: as SGR 0 left it) is shown bold in mode `m`.
bool shows_bold(int fg, ColourMode m) {
  if (fg < 0 || !m.bold) return false;
  // With 8 colours bold stands for the bright half, 8 to 15.
  if (m.depth == ColourDepth::c8) return fg >= kDarkGrey;
  // Without colours dark grey (8) stays plain although its bright bit is set; 9 to 15 are bold.
  return m.depth == ColourDepth::mono && fg > kDarkGrey;
}

// Whether background `bg` (-1: as SGR 0 left it) is shown in reverse video in mode `m`.
bool shows_reverse(int bg, ColourMode m) {
  return m.depth == ColourDepth::mono && m.reverse && bg == kLightGrey;
}

// Appends one SGR parameter, with the separator before it unless it is the first.
char* put_param(char* p, char* first, int v) {
  if (p != first) *p++ = ';';
  return put_num(p, v);
}

// sgr_change at the colour depths whose colours never interfere (truecolor, 256, 16).
size_t colour_change(char* out, int shown_fg, int shown_bg, int fg, int bg, ColourDepth d) {
  // A colour already shown is dropped. An unknown shown colour (-1) equals no real one, so then
  // whatever is asked for gets written.
  const int f = (fg >= 0 && fg != shown_fg) ? fg : -1;
  const int b = (bg >= 0 && bg != shown_bg) ? bg : -1;
  if (f < 0 && b < 0) return 0;
  char* p = out;
  *p++ = '\x1b', *p++ = '[';
  if (f >= 0) p = put_colour(p, f, false, d);
  if (f >= 0 && b >= 0) *p++ = ';';
  if (b >= 0) p = put_colour(p, b, true, d);
  *p++ = 'm';
  return static_cast<size_t>(p - out);
}

// sgr_change at 8 colours and without colours, where bold (and reverse) come and go with
// the colours. SGR has no portable way to end only bold, so that starts from SGR 0.
size_t attribute_change(char* out, int shown_fg, int shown_bg, int fg, int bg, ColourMode m) {
  // A colour left alone (-1) keeps its shown value, because a reset below would wipe it and it
  // must then be sent again.
  const int to_fg = fg >= 0 ? fg : shown_fg, to_bg = bg >= 0 ? bg : shown_bg;
  const bool was_bold = shows_bold(shown_fg, m), bold = shows_bold(to_fg, m);
  const bool was_reverse = shows_reverse(shown_bg, m), reverse = shows_reverse(to_bg, m);
  // At 8 colours, going from 15 on 1 to 7 on 1 ends bold, so the sequence is 0, the foreground,
  // and background 1 again although it did not change.
  const bool reset = (was_bold && !bold) || (was_reverse && !reverse);
  const bool colours = m.depth == ColourDepth::c8;
  // Parameters start after the two bytes of the introducer, which is written only once there is a
  // parameter to introduce.
  char* p = out + 2;
  char* const first = p;
  // The 0 has to come first, since it would cancel any parameter before it.
  if (reset) p = put_param(p, first, 0);
  // When reverse ends but bold stays, the reset takes bold away too, so it is sent again.
  if (bold && (reset || !was_bold)) p = put_param(p, first, 1);
  if (reverse && (reset || !was_reverse)) p = put_param(p, first, 7);
  // Only the low three bits count: from 4 to 12 just bold changes and no colour is sent. The test
  // for a negative value is needed because -1 & 7 is 7 and would pass for light grey.
  if (colours && to_fg >= 0 && (reset || shown_fg < 0 || (to_fg & 7) != (shown_fg & 7))) {
    if (p != first) *p++ = ';';
    p = put_colour(p, to_fg, false, ColourDepth::c8);
  }
  if (colours && to_bg >= 0 && (reset || to_bg != shown_bg)) {
    if (p != first) *p++ = ';';
    p = put_colour(p, to_bg, true, ColourDepth::c8);
  }
  if (p == first) return 0;
  out[0] = '\x1b', out[1] = '[';
  *p++ = 'm';
  return static_cast<size_t>(p - out);
}

}  // namespace

Rgb vga_rgb(int c) { return kVga[c & 15]; }

ColourDepth colour_depth_for(const char* term, const char* colorterm) {
  const char* t = term ? term : "";
  // Tested first, so that COLORTERM cannot raise the Linux console above 16 colours.
  if (std::strcmp(t, "linux") == 0 || std::strncmp(t, "linux-", 6) == 0) return ColourDepth::c16;
  if (colorterm_says_truecolor(colorterm)) return ColourDepth::truecolor;
  // Tried before the 256color test, so a TERM that holds both kinds of name gets truecolor.
  for (const char* known : kTruecolourTerms)
    if (std::strstr(t, known)) return ColourDepth::truecolor;
  if (std::strstr(t, "256color") || std::strstr(t, "256colour")) return ColourDepth::c256;
  return ColourDepth::c16;
}

// COLORTERM counts only when `colours` is at least 256. A count between two depths takes the lower
// one, so 88 gives 16 colours, and anything under 8, negative included, gives mono.
ColourDepth colour_depth_from_entry(int colours, bool rgb, const char* colorterm) {
  if (rgb) return ColourDepth::truecolor;
  if (colours >= 256) return colorterm_says_truecolor(colorterm) ? ColourDepth::truecolor : ColourDepth::c256;
  if (colours >= 16) return ColourDepth::c16;
  if (colours >= 8) return ColourDepth::c8;
  return ColourDepth::mono;
}

const char* colour_depth_name(ColourDepth d) {
  switch (d) {
    case ColourDepth::truecolor:
      return "truecolor";
    case ColourDepth::c256:
      return "256";
    case ColourDepth::c16:
      return "16";
    case ColourDepth::c8:
      return "8";
    default:
      return "mono";
  }
}

int vga_xterm256(int c) { return xterm256_map().entry[c & 15]; }

size_t sgr_change(char* out, int shown_fg, int shown_bg, int fg, int bg, ColourMode m) {
  if (m.depth == ColourDepth::c8 || m.depth == ColourDepth::mono)
    return attribute_change(out, shown_fg, shown_bg, fg, bg, m);
  return colour_change(out, shown_fg, shown_bg, fg, bg, m.depth);
}

// With both shown colours unknown, bold and reverse count as off, so no reset is ever written.
size_t sgr_append(char* out, int fg, int bg, ColourMode m) {
  return sgr_change(out, -1, -1, fg, bg, m);
}

std::string sgr_for_attribute(TextAttribute a, ColourMode m) {
  // The longest case is truecolor with both colours at three digits a level: 2 + 16 + 1 + 16 + 1 =
  // 36 bytes.
  char buf[kMaxSgrBytes];
  size_t n = sgr_append(buf, a & 0x0F, (a >> 4) & 0x07, m);
  return std::string(buf, n);
}

}  // namespace console
