// The screen operations of the console, on the headless screen.
#include <gtest/gtest.h>

#include <string>

#include "conio.h"
#include "headless_backend.h"
#include "screen_text.h"

using namespace console;
using testing_support::attr_at;
using testing_support::char_at;
using testing_support::row_text;

namespace {

// Columns and rows count from 1, as in gotoxy. The bytes run from the start position, and the want
// fields give where the cursor must stand afterwards.
struct WriteCase {
  const char* name;
  int start_x, start_y;
  std::string bytes;
  int want_x, want_y;
  int check_x, check_y;  // a cell to check, or 0
  char want_char;
};

class ConioWrite : public ::testing::TestWithParam<WriteCase> {};

// Each case opens the screen anew, so no cursor position or drawn cell carries over from the case
// before.
TEST_P(ConioWrite, MovesAndDrawsAsTheConsoleDid) {
  const WriteCase& c = GetParam();
  console_open_headless();
  gotoxy(c.start_x, c.start_y);
  cwrite(c.bytes.data(), c.bytes.size());
  EXPECT_EQ(wherex(), c.want_x);
  EXPECT_EQ(wherey(), c.want_y);
  // Column 0 is not on the screen, so it can mean that only the cursor is checked, as in the rows
  // that draw nothing worth reading back.
  if (c.check_x) {
    EXPECT_EQ(char_at(console_screen(), c.check_x, c.check_y), c.want_char);
  }
}

// The scrolling rows look one line above where the character was drawn. In the last one "e" is
// drawn at 80,25, the wrap would move to row 26, the screen scrolls at once, and "e" is found on
// row 24 with the cursor at 1,25.
INSTANTIATE_TEST_SUITE_P(
    Table, ConioWrite,
    ::testing::Values(
        WriteCase{"plain", 1, 1, "ab", 3, 1, 2, 1, 'b'},
        WriteCase{"cr_goes_to_column_1", 10, 5, "x\r", 1, 5, 10, 5, 'x'},
        WriteCase{"lf_keeps_column", 10, 5, "\n", 10, 6, 0, 0, 0},
        WriteCase{"bs_one_left_no_erase", 10, 5, "x\b", 10, 5, 10, 5, 'x'},
        WriteCase{"bs_not_past_column_1", 1, 5, "\b", 1, 5, 0, 0, 0},
        WriteCase{"bel_draws_nothing", 3, 3, "\a", 3, 3, 3, 3, ' '},
        WriteCase{"tab_is_a_glyph", 3, 3, "\t", 4, 3, 3, 3, '\t'},
        WriteCase{"ctrl_z_is_a_glyph", 3, 3, "\x1a", 4, 3, 3, 3, '\x1a'},
        WriteCase{"last_column_wraps_at_once", 80, 3, "z", 1, 4, 80, 3, 'z'},
        WriteCase{"lf_on_last_row_scrolls", 5, 25, "q\n", 6, 25, 5, 24, 'q'},
        WriteCase{"bottom_right_scrolls_at_once", 80, 25, "e", 1, 25, 80, 24, 'e'}),
    [](const auto& info) { return info.param.name; });

// 0x47 is background 4 in the high half and the default foreground 7 in the low half. A row
// cleared with the default attribute would give 0x07.
TEST(Conio, ScrolledInRowTakesTheCurrentAttribute) {
  console_open_headless();
  textbackground(4);
  gotoxy(1, 25);
  cputs("\n");
  EXPECT_EQ(attr_at(console_screen(), 1, 25), 0x47);
}

// The bel_draws_nothing row above covers cursor and cell; the beeps counter is where the bell
// itself shows.
TEST(Conio, BelIsCounted) {
  console_open_headless();
  putch(7);
  EXPECT_EQ(console_screen().beeps, 1u);
}

TEST(Conio, TextColorAndBackground) {
  struct Case {
    int fg, bg;
    TextAttribute want;
  };
  // A foreground of 16 or more sets the blink bit 0x80: 31 is 16 + 15, which with background 1
  // gives 0x80 + 0x10 + 0x0F = 0x9F. The background keeps three bits, so 9 acts as 1 and 15 as 7,
  // and neither reaches the blink bit.
  const Case cases[] = {
      {14, 1, 0x1E}, {31, 1, 0x9F}, {16, 0, 0x80}, {7, 9, 0x17}, {0, 15, 0x70},
  };
  for (const Case& c : cases) {
    console_open_headless();
    textcolor(c.fg);
    textbackground(c.bg);
    EXPECT_EQ(text_attribute(), c.want) << c.fg << "/" << c.bg;
  }
  // background keeps blink and foreground; textcolor below 16 clears blink
  console_open_headless();
  // 28 is 16 + 12, so blink and colour 0x0C join background 0x20 to make 0xAC.
  textcolor(28);
  textbackground(2);
  EXPECT_EQ(text_attribute(), 0xAC);
  textcolor(3);
  EXPECT_EQ(text_attribute(), 0x23);
}

TEST(Conio, GotoxyOffScreenIsIgnoredNotClamped) {
  console_open_headless();
  gotoxy(10, 10);
  // The first four pairs lie one step outside each edge of 80 by 25. Clamping would move the
  // cursor to that edge, so an unchanged 10,10 tells the two behaviours apart.
  for (auto [x, y] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}}) {
    gotoxy(x, y);
    EXPECT_EQ(wherex(), 10);
    EXPECT_EQ(wherey(), 10);
  }
  // The limit follows the current mode: with 40 columns, 41 is ignored and the cursor stays in
  // column 1, while 40 is accepted.
  textmode(1);
  gotoxy(41, 1);
  EXPECT_EQ(wherex(), 1);
  gotoxy(40, 25);
  EXPECT_EQ(wherex(), 40);
}

TEST(Conio, TextmodeGeometryAndReset) {
  struct Case {
    int mode, cols, rows;
  };
  for (Case c : {Case{3, 80, 25}, {7, 80, 25}, {0, 40, 25}, {1, 40, 25}, {256, 40, 50}}) {
    console_open_headless();
    // Colours and cursor are moved off their defaults first, otherwise the checks for 1,1 and 0x07
    // would pass even if textmode reset nothing.
    textcolor(30);
    textbackground(3);
    gotoxy(7, 7);
    textmode(c.mode);
    const Screen& s = console_screen();
    EXPECT_EQ(s.cols, c.cols);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    EXPECT_EQ(text_attribute(), 0x07);
    // The last cell is read to show that the reset reaches the far corner of the new size.
    EXPECT_EQ(attr_at(s, c.cols, c.rows), 0x07);
  }
}

TEST(Conio, ClrscrAndClreolUseTheCurrentAttribute) {
  console_open_headless();
  cputs("hello world");
  textbackground(1);
  // Column 6 is the blank after "hello". Clearing starts at the cursor's own cell, so column 5
  // keeps 0x07 while 6 to 80 become 0x17.
  gotoxy(6, 1);
  clreol();
  EXPECT_EQ(row_text(console_screen(), 1, 1, 6), "hello ");
  EXPECT_EQ(attr_at(console_screen(), 5, 1), 0x07);
  EXPECT_EQ(attr_at(console_screen(), 6, 1), 0x17);
  EXPECT_EQ(attr_at(console_screen(), 80, 1), 0x17);
  EXPECT_EQ(wherex(), 6);
  gotoxy(9, 9);
  clrscr();
  EXPECT_EQ(wherex(), 1);
  EXPECT_EQ(attr_at(console_screen(), 40, 20), 0x17);
}

TEST(Conio, PuttextAndGettextCopyCellsAndScratchBytes) {
  console_open_headless();
  uint8_t image[kVideoBytes];
  // The cast keeps the low byte of i * 7, a pattern that repeats only after 256 bytes, so a copy
  // shifted by a few bytes would differ.
  for (int i = 0; i < kVideoBytes; ++i) image[i] = static_cast<uint8_t>(i * 7);
  gotoxy(3, 4);
  puttext(image, true);
  EXPECT_EQ(wherex(), 3);
  EXPECT_EQ(wherey(), 4);
  uint8_t back[kVideoBytes] = {};
  gettext(back, true);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), kVideoBytes),
            std::string(reinterpret_cast<char*>(image), kVideoBytes));
  // without the scratch bytes they stay as they were
  console_screen().video[4000] = 0xAA;
  // The 80 by 25 cells of two bytes take 0 to 3999, so 4000 is the first scratch byte. The image
  // holds 0x60 there (28000 modulo 256), so a copy that went too far would overwrite 0xAA.
  puttext(image, false);
  EXPECT_EQ(console_screen().video[4000], 0xAA);
}

TEST(Conio, CprintfWritesAtTheCursorAndNoNewlineTranslation) {
  console_open_headless();
  gotoxy(5, 3);
  cprintf("%d-%s\n", 42, "x");
  EXPECT_EQ(row_text(console_screen(), 3, 5, 4), "42-x");
  EXPECT_EQ(wherex(), 9);  // LF kept the column
  EXPECT_EQ(wherey(), 4);
  std::string longer(700, 'k');
  gotoxy(1, 10);
  cprintf("%s", longer.c_str());
  // From column 1 of row 10, 700 characters fill eight rows of 80 and leave 60, which ends in row
  // 18 at column 61.
  EXPECT_EQ(wherey(), 18);
  EXPECT_EQ(wherex(), 700 % 80 + 1);
}

}  // namespace
