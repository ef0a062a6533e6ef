// The VGA text-mode palette and how to ask a terminal for its colours at the colour depth
// the terminal has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "screen.h"

namespace console {

struct Rgb {
  uint8_t r, g, b;
};

constexpr int kVgaColours = 16;

// c8: the eight ANSI colours, bright foregrounds as bold; mono: no colours at all, only
// bold and reverse video.
enum class ColourDepth { truecolor, c256, c16, c8, mono };

// A colour depth and the attributes the terminal has beside colour. Bold shows the bright
// foregrounds 8-15 at c8 and 9-15 at mono (dark grey stays plain: bold would make it
// brighter than light grey); reverse video shows a light grey background at mono, the one
// VGA background lighter than most text, so bars and boxes keep their shape.
struct ColourMode {
  ColourDepth depth;
  bool bold;
  bool reverse;
  constexpr ColourMode(ColourDepth d = ColourDepth::truecolor, bool has_bold = true,
                       bool has_reverse = true)
      : depth(d), bold(has_bold), reverse(has_reverse) {}
};

// The VGA colour `c` (0-15): levels 00, AA and 55, brown AA5500.
Rgb vga_rgb(int c);

// The colour depth of a terminal that terminfo does not know, by its TERM and COLORTERM
// values alone (either may be null): 24-bit when COLORTERM says truecolor/24bit or TERM
// names a terminal known to have it; 256 when TERM says 256color; else 16. The Linux
// console is always 16.
ColourDepth colour_depth_for(const char* term, const char* colorterm);
// The colour depth of a terminal whose terminfo entry gives `colours` (-1: none) and the
// direct-colour flag `rgb`: 24-bit for direct colour, or for 256 colours or more when
// COLORTERM (may be null) says truecolor/24bit; else 256, 16 or 8 as the entry has them;
// mono below 8.
ColourDepth colour_depth_from_entry(int colours, bool rgb, const char* colorterm);
// The colour depth of this process's terminal, as the terminal backend takes it from
// TERM's terminfo entry and COLORTERM (terminal_capability.cpp): what a program shows here.
ColourDepth colour_depth_from_env();
// "truecolor", "256", "16", "8" or "mono".
const char* colour_depth_name(ColourDepth d);

// The entry of the xterm 256-colour palette nearest VGA colour `c`, taken from the 6x6x6
// cube and the grey ramp only: entries 0-15 follow the user's theme, not the VGA.
int vga_xterm256(int c);

// Longest SGR sequence sgr_append or sgr_change writes.
constexpr size_t kMaxSgrBytes = 40;
// Writes to `out` the SGR sequence that sets foreground `fg` and background `bg` (colour
// numbers 0-15, or -1 to leave that one alone) in mode `m`, as from SGR 0; returns its
// length (0 when both are -1, or when SGR 0 already shows them). At 16 colours a bright
// foreground is 90-97, never bold.
size_t sgr_append(char* out, int fg, int bg, ColourMode m);
// Writes to `out` the SGR sequence that takes the terminal from showing `shown_fg` and
// `shown_bg` (-1: as SGR 0 left it) to `fg` and `bg` (-1: any); returns its length, 0 when
// nothing changes. Where bold or reverse must go off, it starts again from SGR 0.
size_t sgr_change(char* out, int shown_fg, int shown_bg, int fg, int bg, ColourMode m);
// The SGR sequence for attribute `a` (foreground bits 0-3, background bits 4-6; the blink
// bit is the presenter's business and ignored here).
std::string sgr_for_attribute(TextAttribute a, ColourMode m);

}  // namespace console
