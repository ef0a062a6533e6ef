/*
 * Checks the path from a VGA colour to the bytes a terminal is sent: RGB levels per colour, the
 * choice of colour depth from environment strings or from a terminal entry, and the SGR sequence
 * for that depth. Every test is a table of inputs and exact expected results, and none shares
 * state with another. The sequence writers fill a caller's buffer and return a length, which is
 * how the tests read them back.
 */
#include <gtest/gtest.h>

#include "vga_palette.h"

using namespace console;

TEST(VgaPalette, Levels) {
  // Colour 6 breaks the plain bit pattern: red and green bits alone would give AA,AA,00, but its
  // green is expected at 55. Colour 14 follows the pattern again, as FF,FF,55.
  const struct {
    int colour;
    Rgb rgb;
  } cases[] = {
      {0, {0, 0, 0}},          {1, {0, 0, 0xAA}},       {6, {0xAA, 0x55, 0}},
      {7, {0xAA, 0xAA, 0xAA}}, {8, {0x55, 0x55, 0x55}}, {9, {0x55, 0x55, 0xFF}},
      {14, {0xFF, 0xFF, 0x55}}, {15, {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    Rgb v = vga_rgb(c.colour);
    EXPECT_EQ(v.r, c.rgb.r) << c.colour;
    EXPECT_EQ(v.g, c.rgb.g) << c.colour;
    EXPECT_EQ(v.b, c.rgb.b) << c.colour;
  }
}

TEST(VgaPalette, DepthFromEnvironment) {
  // A null pointer stands for an unset variable. An empty colorterm or an unknown value such as
  // "yes" adds nothing, and "linux" stays at 16 colours even when colorterm says truecolor.
  const struct {
    const char* term;
    const char* colorterm;
    ColourDepth depth;
  } cases[] = {
      {"xterm-256color", "truecolor", ColourDepth::truecolor},
      {"xterm", "24bit", ColourDepth::truecolor},
      {"xterm-kitty", nullptr, ColourDepth::truecolor},
      {"alacritty", nullptr, ColourDepth::truecolor},
      {"xterm-direct", nullptr, ColourDepth::truecolor},
      {"xterm-256color", nullptr, ColourDepth::c256},
      {"tmux-256color", "", ColourDepth::c256},
      {"screen", nullptr, ColourDepth::c16},
      {"xterm", "yes", ColourDepth::c16},
      {"linux", nullptr, ColourDepth::c16},
      {"linux", "truecolor", ColourDepth::c16},
      {nullptr, nullptr, ColourDepth::c16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colour_depth_for(c.term, c.colorterm), c.depth)
        << (c.term ? c.term : "(none)") << " / " << (c.colorterm ? c.colorterm : "(none)");
}

// Entries 0-15 follow the user's theme, so only the cube and the grey ramp are used.
TEST(VgaPalette, Nearest256Entries) {
  // A cube entry is 16 + 36r + 6g + b over the levels 0, 95, 135, 175, 215, 255. Blue AA is 170,
  // nearest 175 at step 3, so colour 1 gives 19. Colour 7 takes grey 248, whose level 168 is
  // closer to 170 than the cube's 175.
  const int expected[kVgaColours] = {16, 19, 34, 37, 124, 127, 130, 248,
                                     240, 63, 83, 87, 203, 207, 227, 231};
  for (int c = 0; c < kVgaColours; ++c) EXPECT_EQ(vga_xterm256(c), expected[c]) << c;
}

TEST(VgaPalette, SgrPerDepth) {
  // The low four bits are the foreground and bits 4 to 6 the background, so 0x1E is 14 on 1. At 16
  // colours the red and blue bits swap places for ANSI: 14 becomes 93 and 1 becomes 44.
  const struct {
    TextAttribute a;
    ColourDepth d;
    const char* sgr;
  } cases[] = {
      {0x1E, ColourDepth::truecolor, "\x1b[38;2;255;255;85;48;2;0;0;170m"},
      {0x06, ColourDepth::truecolor, "\x1b[38;2;170;85;0;48;2;0;0;0m"},
      {0x1E, ColourDepth::c256, "\x1b[38;5;227;48;5;19m"},
      {0x07, ColourDepth::c256, "\x1b[38;5;248;48;5;16m"},
      {0x1E, ColourDepth::c16, "\x1b[93;44m"},
      {0x06, ColourDepth::c16, "\x1b[33;40m"},
      {0x4F, ColourDepth::c16, "\x1b[97;41m"},
      {0x78, ColourDepth::c16, "\x1b[90;47m"},
      {0x8E, ColourDepth::c16, "\x1b[93;40m"},  // the blink bit is not a colour
      {0xF0, ColourDepth::truecolor, "\x1b[38;2;0;0;0;48;2;170;170;170m"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sgr_for_attribute(c.a, c.d), c.sgr) << std::hex << int(c.a) << " " << colour_depth_name(c.d);
}

TEST(VgaPalette, SgrOfOneSide) {
  char buf[kMaxSgrBytes];
  // A side given as -1 is left out, and with both left out nothing is written. The call fills buf
  // while the arguments are evaluated, before the string constructor copies from it.
  EXPECT_EQ(std::string(buf, sgr_append(buf, 12, -1, ColourDepth::c256)), "\x1b[38;5;203m");
  EXPECT_EQ(std::string(buf, sgr_append(buf, -1, 3, ColourDepth::c16)), "\x1b[46m");
  EXPECT_EQ(sgr_append(buf, -1, -1, ColourDepth::truecolor), 0u);
}

// At 8 colours and without colours bold (and reverse) come and go with the colours: what a
// change from one pair to the next sends. Bold and reverse going off start from SGR 0.
TEST(VgaPalette, SgrChangeWithBoldAndReverse) {
  const ColourMode c8(ColourDepth::c8), mono(ColourDepth::mono);
  // The two flags say whether bold and reverse may be used, in that order.
  const ColourMode c8_no_bold(ColourDepth::c8, false, true), mono_no_rev(ColourDepth::mono, true, false);
  const struct {
    const char* name;
    // A shown pair of -1, -1 is the state just after SGR 0; a new fg of -1 is a blank, which needs
    // no foreground. Going from 14 to 6 on 1 must reset to lose bold, and the reset drops the
    // colours too, so 44 is sent again although the background stays the same.
    int shown_fg, shown_bg, fg, bg;
    ColourMode m;
    const char* sgr;
  } cases[] = {
      {"c8 from SGR 0, bright", -1, -1, 14, 1, c8, "\x1b[1;33;44m"},
      {"c8 bright to dim", 14, 1, 6, 1, c8, "\x1b[0;33;44m"},
      {"c8 dim to bright, same colour", 6, 1, 14, 1, c8, "\x1b[1m"},
      {"c8 bright to bright", 14, 1, 12, 1, c8, "\x1b[31m"},
      {"c8 blank keeps bold", 14, 1, -1, 2, c8, "\x1b[42m"},
      {"c8 without bold", -1, -1, 14, 1, c8_no_bold, "\x1b[33;44m"},
      {"mono bright", -1, -1, 15, 0, mono, "\x1b[1m"},
      {"mono dark grey is plain", -1, -1, 8, 0, mono, ""},
      {"mono colour change shows nothing", 2, 0, 3, 1, mono, ""},
      {"mono light grey background", 0, 0, 0, 7, mono, "\x1b[7m"},
      {"mono bold to reverse", 15, 0, 0, 7, mono, "\x1b[0;7m"},
      {"mono reverse off keeps bold", 15, 7, 15, 1, mono, "\x1b[0;1m"},
      {"mono blank on grey", 7, 0, -1, 7, mono, "\x1b[7m"},
      {"mono without reverse", 0, 0, 0, 7, mono_no_rev, ""},
      {"truecolor unchanged", 14, 1, 14, 1, ColourMode(ColourDepth::truecolor), ""},
  };
  for (const auto& c : cases) {
    char buf[kMaxSgrBytes];
    EXPECT_EQ(std::string(buf, sgr_change(buf, c.shown_fg, c.shown_bg, c.fg, c.bg, c.m)), c.sgr) << c.name;
  }
}

TEST(VgaPalette, DepthFromTheEntry) {
  // An rgb flag gives truecolor even with 8 colours. Without it, colorterm can raise only the
  // 256-colour entry: 8 and 16 keep their depth, and -1 colours means mono.
  const struct {
    int colours;
    bool rgb;
    const char* colorterm;
    ColourDepth depth;
  } cases[] = {
      {-1, false, "truecolor", ColourDepth::mono}, {2, false, nullptr, ColourDepth::mono},
      {8, false, "truecolor", ColourDepth::c8},    {16, false, "24bit", ColourDepth::c16},
      {88, false, nullptr, ColourDepth::c16},      {256, false, nullptr, ColourDepth::c256},
      {256, false, "24bit", ColourDepth::truecolor}, {256, false, "yes", ColourDepth::c256},
      {0x1000000, true, nullptr, ColourDepth::truecolor}, {8, true, nullptr, ColourDepth::truecolor},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colour_depth_from_entry(c.colours, c.rgb, c.colorterm), c.depth)
        << c.colours << " " << c.rgb << " " << (c.colorterm ? c.colorterm : "-");
}
