#include "wide_glyphs.h"

namespace console {
namespace {

constexpr uint8_t kBlankGlyph = ' ';
constexpr uint8_t kSingle = 0xC4, kDouble = 0xCD;  // the horizontal lines: ─ ═

// Line glyphs by their horizontal arms: widened, an arm to the right runs on through the
// right cell, and a corner or tee with arms only to the left keeps its shape in the right
// cell, with the arm through the left one.
struct LineArms {
  uint8_t glyph, left, right;  // the arms: 0 none, else the horizontal line they are
};
constexpr LineArms kLines[] = {
    {0xB3, 0, 0},             {0xB4, kSingle, 0},       {0xB5, kDouble, 0},
    {0xB6, kSingle, 0},       {0xB7, kSingle, 0},       {0xB8, kDouble, 0},
    {0xB9, kDouble, 0},       {0xBA, 0, 0},             {0xBB, kDouble, 0},
    {0xBC, kDouble, 0},       {0xBD, kSingle, 0},       {0xBE, kDouble, 0},
    {0xBF, kSingle, 0},       {0xC0, 0, kSingle},       {0xC1, kSingle, kSingle},
    {0xC2, kSingle, kSingle}, {0xC3, 0, kSingle},       {0xC4, kSingle, kSingle},
    {0xC5, kSingle, kSingle}, {0xC6, 0, kDouble},       {0xC7, 0, kSingle},
    {0xC8, 0, kDouble},       {0xC9, 0, kDouble},       {0xCA, kDouble, kDouble},
    {0xCB, kDouble, kDouble}, {0xCC, 0, kDouble},       {0xCD, kDouble, kDouble},
    {0xCE, kDouble, kDouble}, {0xCF, kDouble, kDouble}, {0xD0, kSingle, kSingle},
    {0xD1, kDouble, kDouble}, {0xD2, kSingle, kSingle}, {0xD3, 0, kSingle},
    {0xD4, 0, kDouble},       {0xD5, 0, kDouble},       {0xD6, 0, kSingle},
    {0xD7, kSingle, kSingle}, {0xD8, kDouble, kDouble}, {0xD9, kSingle, 0},
    {0xDA, 0, kSingle},
};
constexpr uint8_t kFirstLine = 0xB3, kLastLine = 0xDA;
constexpr bool lines_in_order() {
  for (int i = 0; i <= kLastLine - kFirstLine; ++i)
    if (kLines[i].glyph != kFirstLine + i) return false;
  return sizeof kLines / sizeof kLines[0] == kLastLine - kFirstLine + 1;
}
static_assert(lines_in_order(), "kLines is indexed by glyph");

// Shades and blocks: a widened shade is the same shade over both cells.
struct BlockPair {
  uint8_t glyph;
  GlyphPair pair;
};
constexpr BlockPair kBlocks[] = {
    {0xB0, {0xB0, 0xB0}}, {0xB1, {0xB1, 0xB1}}, {0xB2, {0xB2, 0xB2}},
    {0xDB, {0xDB, 0xDB}}, {0xDC, {0xDC, 0xDC}}, {0xDF, {0xDF, 0xDF}},
    {0xDD, {0xDB, kBlankGlyph}},  // ▌: its left half widened fills the left cell
    {0xDE, {kBlankGlyph, 0xDB}},  // ▐
};

}  // namespace

GlyphPair wide_glyph_pair(uint8_t glyph) {
  for (const BlockPair& b : kBlocks)
    if (b.glyph == glyph) return b.pair;
  if (glyph >= kFirstLine && glyph <= kLastLine) {
    const LineArms& l = kLines[glyph - kFirstLine];
    if (l.right) return {glyph, l.right};
    if (l.left) return {l.left, glyph};
  }
  return {glyph, kBlankGlyph};
}

}  // namespace console
