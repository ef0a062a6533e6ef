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

enum class ColourDepth { truecolor, c256, c16 };

// The VGA colour `c` (0-15): levels 00, AA and 55, brown AA5500.
Rgb vga_rgb(int c);

// The colour depth a terminal with these TERM and COLORTERM values has (either may be
// null): 24-bit when COLORTERM says truecolor/24bit or TERM names a terminal known to have
// it; 256 when TERM says 256color; else 16. The Linux console is always 16.
ColourDepth colour_depth_for(const char* term, const char* colorterm);
// The same for this process's environment.
ColourDepth colour_depth_from_env();
// "truecolor", "256" or "16".
const char* colour_depth_name(ColourDepth d);

// The entry of the xterm 256-colour palette nearest VGA colour `c`, taken from the 6x6x6
// cube and the grey ramp only: entries 0-15 follow the user's theme, not the VGA.
int vga_xterm256(int c);

// Longest SGR sequence sgr_append writes.
constexpr size_t kMaxSgrBytes = 40;
// Writes to `out` the SGR sequence that sets foreground `fg` and background `bg` (colour
// numbers 0-15, or -1 to leave that one alone) at depth `d`; returns its length (0 when
// both are -1). At 16 colours a bright foreground is 90-97, never bold.
size_t sgr_append(char* out, int fg, int bg, ColourDepth d);
// The SGR sequence for attribute `a` (foreground bits 0-3, background bits 4-6; the blink
// bit is the presenter's business and ignored here).
std::string sgr_for_attribute(TextAttribute a, ColourDepth d);

}  // namespace console
