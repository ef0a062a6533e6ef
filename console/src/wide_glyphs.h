// The two terminal cells that draw one cell of a 40-column mode, whose glyphs the VGA
// drew twice as wide. Blocks, shades and line glyphs have a pair that shows the left and
// right halves of the widened glyph exactly or closely (a full block as two, a left half
// block as a full block and a blank, a corner as its arm and then the corner); every
// other glyph is itself and a blank, so text stays readable.
#pragma once

#include <cstdint>

namespace console {

struct GlyphPair {
  uint8_t left, right;  // code page 437
};

GlyphPair wide_glyph_pair(uint8_t glyph);

}  // namespace console
