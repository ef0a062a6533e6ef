// The stored screens and effects on the headless screen: the stream decoder, the stored
// art as it is drawn, the cursor shapes and the centre-out wipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "headless_backend.h"
#include "screen_text.h"
#include "viewer.h"

using namespace console;
using testing_support::attr_at;
using testing_support::char_at;
using testing_support::row_text;

namespace {

constexpr uint8_t kMarkChar = 'x';
constexpr TextAttribute kMarkAttr = 0x4E;  // yellow on red: nothing of the art looks like it

// Fills every cell with the mark, so a test sees exactly which cells were written.
void fill_with_mark(Screen& s) {
  // Two bytes a cell, character then attribute. Writing to video directly leaves the cursor and
  // the current attribute as they were, which the tests on both rely on.
  for (int i = 0; i < kImageBytes; i += 2) {
    s.video[i] = kMarkChar;
    s.video[i + 1] = kMarkAttr;
  }
}

// Both bytes must match, so a cell overwritten with an "x" in another colour counts as written.
bool is_mark(const Screen& s, int x, int y) {
  return char_at(s, x, y) == static_cast<char>(kMarkChar) && attr_at(s, x, y) == kMarkAttr;
}

// ---- The stream decoder ----------------------------------------------------------------

struct Cell {
  int x, y;
  // Unsigned, since box-drawing characters lie above 127. char_at gives a char, which may be
  // signed, so the tests cast it to uint8_t before comparing.
  uint8_t ch;
  TextAttribute attr;
};

// One decoder run: the bytes, where drawing starts, and the cells that prove it. Listing untouched
// cells next to the written ones catches a run that is one too long.
struct StreamCase {
  const char* name;
  std::vector<uint8_t> stream;
  // A length below the stream's size leaves further bytes in the array after the cut. A decoder
  // that reads on would draw them or use them as a count, and the kept cells would show it.
  int length;  // bytes handed to the decoder; -1 for the whole stream
  int start_x, start_y;
  std::vector<Cell> written;             // cells that must hold these
  std::vector<std::pair<int, int>> kept;  // cells that must still show the mark
};

class StreamDecoder : public ::testing::TestWithParam<StreamCase> {};

// Draws over a screen full of marks, then checks both lists. The cursor is compared as well: the
// decoder keeps its own drawing position and must leave the console's cursor where it was.
TEST_P(StreamDecoder, DrawsTheCellsItsCodesGive) {
  const StreamCase& c = GetParam();
  console_open_headless();
  Screen& s = console_screen();
  fill_with_mark(s);
  const int cursor_x = s.cursor_x, cursor_y = s.cursor_y;
  const uint16_t length = static_cast<uint16_t>(c.length < 0 ? c.stream.size() : c.length);
  amview::decode_screen_stream(c.stream.data(), length, c.start_x, c.start_y);
  for (const Cell& w : c.written) {
    EXPECT_EQ(static_cast<uint8_t>(char_at(s, w.x, w.y)), w.ch) << "cell " << w.x << "," << w.y;
    EXPECT_EQ(attr_at(s, w.x, w.y), w.attr) << "cell " << w.x << "," << w.y;
  }
  for (const auto& [x, y] : c.kept) EXPECT_TRUE(is_mark(s, x, y)) << "cell " << x << "," << y;
  EXPECT_EQ(s.cursor_x, cursor_x);
  EXPECT_EQ(s.cursor_y, cursor_y);
}

// What the rows establish: 15, 14, 12 and 3 set the foreground, 17 and 20 the background (less 16:
// 1 and 4), 24 goes to the next row, 25 n writes n + 1 blanks and 26 n c writes c n + 1 times. So
// 25, 255 from column 1 of row 2 gives 256 blanks: rows 2 to 4 take 240 and row 5 the last 16,
// which is why column 16 is written and 17 kept. The names become test names, so they must be
// unique and hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamDecoder,
    ::testing::Values(
        StreamCase{"blank_run_of_0_writes_one", {15, 25, 0}, -1, 1, 2,
                   {{1, 2, ' ', 0x0F}}, {{2, 2}}},
        StreamCase{"blank_run_of_255_writes_256", {15, 25, 255}, -1, 1, 2,
                   {{1, 2, ' ', 0x0F}, {80, 4, ' ', 0x0F}, {16, 5, ' ', 0x0F}}, {{17, 5}, {1, 1}}},
        StreamCase{"char_run_takes_any_byte_as_character", {14, 26, 2, 5}, -1, 1, 2,
                   {{1, 2, 5, 0x0E}, {3, 2, 5, 0x0E}}, {{4, 2}}},
        StreamCase{"background_after_foreground_keeps_it", {12, 17, 'A'}, -1, 1, 2,
                   {{1, 2, 'A', 0x1C}}, {}},
        StreamCase{"foreground_after_background_keeps_it", {20, 12, 'A', 17, 'B', 3, 'C'}, -1, 1, 2,
                   {{1, 2, 'A', 0x4C}, {2, 2, 'B', 0x1C}, {3, 2, 'C', 0x13}}, {}},
        StreamCase{"literals_before_any_colour_are_black_on_black", {'X', 'Y'}, -1, 1, 2,
                   {{1, 2, 'X', 0x00}, {2, 2, 'Y', 0x00}}, {}},
        StreamCase{"bytes_27_to_31_are_characters", {15, 27, 28, 29, 30, 31}, -1, 1, 2,
                   {{1, 2, 27, 0x0F}, {2, 2, 28, 0x0F}, {5, 2, 31, 0x0F}}, {{6, 2}}},
        StreamCase{"row_code_returns_to_the_start_column", {15, 'A', 24, 'B'}, -1, 5, 2,
                   {{5, 2, 'A', 0x0F}, {5, 3, 'B', 0x0F}}, {{6, 2}, {1, 3}}},
        StreamCase{"row_code_counts_from_the_row_start_not_the_pen", {15, 25, 89, 24, 'Z'}, -1, 1, 2,
                   {{80, 2, ' ', 0x0F}, {10, 3, ' ', 0x0F}, {1, 3, 'Z', 0x0F}}, {{11, 3}, {1, 4}}},
        StreamCase{"past_column_80_goes_on_at_column_1", {15, 'A', 'B'}, -1, 80, 2,
                   {{80, 2, 'A', 0x0F}, {1, 3, 'B', 0x0F}}, {}},
        StreamCase{"cells_past_the_screen_end_are_dropped", {15, 'A', 'B', 'C', 'D'}, -1, 79, 25,
                   {{79, 25, 'A', 0x0F}, {80, 25, 'B', 0x0F}}, {{1, 1}, {1, 24}, {78, 25}}},
        StreamCase{"rows_below_the_screen_write_nothing", {15, 24, 'A', 25, 10}, -1, 1, 25,
                   {}, {{1, 25}, {1, 1}, {11, 1}}},
        StreamCase{"reads_no_further_than_the_length", {15, 'A', 'B'}, 2, 1, 2,
                   {{1, 2, 'A', 0x0F}}, {{2, 2}}},
        StreamCase{"blank_run_whose_count_is_cut_off_writes_nothing", {15, 'A', 25, 5}, 3, 1, 2,
                   {{1, 2, 'A', 0x0F}}, {{2, 2}}},
        StreamCase{"char_run_whose_character_is_cut_off_writes_nothing", {15, 26, 3, 'q'}, 3, 1, 2,
                   {}, {{1, 2}, {2, 2}}}),
    [](const auto& info) { return info.param.name; });

// ---- The configuration screen's stream -------------------------------------------------

TEST(ConfigScreenStream, IsTheTableOf316BytesStartingWithTheTitle) {
  // Pins the array's own size. The drawing test below passes kConfigScreenStreamBytes to the
  // decoder, not this sizeof.
  EXPECT_EQ(sizeof amview::ConfigScreenStream, 316u);
  // Traced from column 1 of row 2: two 24s lead to row 4, and 25, 33 writes 34 blanks, so the
  // title's first "-" lands in column 35. The ten characters of "- Config -" then end in column
  // 44.
  const uint8_t first[] = {15, 16, 24, 24, 25, 33, 8, '-', ' ', 7, 'C',
                           15, 'o', 'n', 'f', 'i', 'g', ' ', 8, '-', 24};
  EXPECT_EQ(std::memcmp(amview::ConfigScreenStream, first, sizeof first), 0);
}

// True for the cells the configuration stream writes: its blanks, texts and box.
bool config_stream_writes(int x, int y) {
  // The limits are the last cells written: the title ends in column 44, the 33 characters from
  // column 24 of row 5 end in 56, and the box's right border stands in 64. Blanks to the left of
  // the texts belong to the stream too, so the areas start at column 1. Row 6 is skipped by the
  // stream and keeps what was there.
  if (y == 4) return x <= 44;
  if (y == 5) return x <= 56;
  return y >= 7 && y <= 14 && x <= 64;
}

TEST(ConfigScreenStream, DrawsOnlyItsCellsOverWhatTheScreenShowed) {
  console_open_headless();
  Screen& s = console_screen();
  fill_with_mark(s);
  amview::decode_screen_stream(amview::ConfigScreenStream, amview::kConfigScreenStreamBytes, 1, 2);
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      // Equality in both directions: a stray write outside the area fails, and so does a cell
      // inside it that was left out.
      EXPECT_EQ(is_mark(s, x, y), !config_stream_writes(x, y)) << "cell " << x << "," << y;
    }
  }
  EXPECT_EQ(row_text(s, 4, 35, 10), "- Config -");
  EXPECT_EQ(row_text(s, 5, 24, 33), "- Press ENTER To Retain Current -");
  EXPECT_EQ(attr_at(s, 32, 5), 0x08);  // ENTER in dark grey
  const struct {
    int y;
    std::string label;
  } labels[] = {{8, "Current Directory ->"},   {9, "Enter New Directory:"},
                {10, "Current File Mask ->"},  {11, "Enter New File Mask:"},
                {12, "Current Delay Speed ->"}, {13, "    Enter New Speed:"}};
  // Labels start in column 18, inside the box's left border in 17. The longest with a field, 20
  // characters, ends in 37, which leaves column 38 black before the field at 39.
  for (const auto& l : labels) EXPECT_EQ(row_text(s, l.y, 18, l.label.size()), l.label);
  // The corners, edge samples and the first two letters of a label: the initial is magenta (5),
  // the next letter light magenta (13), like the border.
  const Cell box[] = {{17, 7, 0xDA, 0x0D},  {64, 7, 0xBF, 0x0D}, {40, 7, 0xC4, 0x0D},
                      {17, 14, 0xC0, 0x0D}, {64, 14, 0xD9, 0x0D}, {17, 10, 0xB3, 0x0D},
                      {64, 9, 0xB3, 0x0D},  {18, 8, 'C', 0x05},   {19, 8, 'u', 0x0D}};
  for (const Cell& c : box) {
    EXPECT_EQ(static_cast<uint8_t>(char_at(s, c.x, c.y)), c.ch) << c.x << "," << c.y;
    EXPECT_EQ(attr_at(s, c.x, c.y), c.attr) << c.x << "," << c.y;
  }
  // The input fields, white on blue, and the black cells on either side of them.
  const struct {
    // The fields are 25, 12 and 2 cells wide, ends included.
    int y, first, last;
  } fields[] = {{9, 39, 63}, {11, 39, 50}, {13, 39, 40}};
  for (const auto& f : fields) {
    // One cell more on each side, so a field that is too wide fails as surely as one that is too
    // narrow. For the first field the extra cell on the right, column 64, is the box's border.
    for (int x = f.first - 1; x <= f.last + 1; ++x) {
      const bool inside = x >= f.first && x <= f.last;
      EXPECT_EQ(attr_at(s, x, f.y) >> 4, inside ? 1 : 0) << "row " << f.y << " column " << x;
    }
  }
}

// ---- The stored images -----------------------------------------------------------------

TEST(HelpImage, ShowsOneRowLowerInTheColourOfTheCellBefore) {
  // Two shifts are checked together. The image appears one row below where it is stored, and each
  // character takes the attribute of the cell before it: "U" is white from the blank on its left,
  // and "p" has the light magenta stored with the "U".
  console_open_headless();
  // Gives row 1 a known content, blanks in light grey on black, so the checks below can show that
  // the image leaves that row alone.
  clrscr();
  amview::show_help_image();
  const Screen& s = console_screen();
  EXPECT_EQ(row_text(s, 1), std::string(80, ' '));
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(attr_at(s, x, 1), kLightGreyOnBlack);
  EXPECT_EQ(row_text(s, 8, 38, 4), "HELP");  // stored on row 7
  EXPECT_EQ(row_text(s, 7, 36, 8), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");  // the tab's top
  EXPECT_EQ(row_text(s, 11, 19, 11), "Up/Dn/Lf/Rt");
  EXPECT_EQ(row_text(s, 18, 27, 26), "Press Any Key to Exit Help");
  const Cell cells[] = {
      {1, 2, ' ', 0x00},    // the very first cell: black on black
      {19, 11, 'U', 0x0F},  // after a white blank
      {20, 11, 'p', 0x0D},  // key names light magenta
      {21, 11, '/', 0x0D},  // after the "p"
      {22, 11, 'D', 0x08},  // after the dark grey slash
      {31, 11, '-', 0x0F},
      {33, 11, 'M', 0x0F},  // after the blank
      {34, 11, 'o', 0x05},  // descriptions magenta
      {27, 18, 'P', 0x0F},  // after the bottom border's blank
      {28, 18, 'r', 0x05},
      {16, 10, 0xDA, 0x0F},
      {64, 18, 0xD9, 0x0F},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(static_cast<uint8_t>(char_at(s, c.x, c.y)), c.ch) << c.x << "," << c.y;
    EXPECT_EQ(attr_at(s, c.x, c.y), c.attr) << c.x << "," << c.y;
  }
  // Below 16 means no background colour and no blink anywhere the image reaches.
  for (int y = 2; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) EXPECT_LT(attr_at(s, x, y), 16) << x << "," << y;
}

TEST(PresentsImage, PutsTheImageAndLeavesCursorAndColoursAlone) {
  console_open_headless();
  // Cursor position, colours and cursor shape are all set to unusual values first, so a routine
  // that resets any of them to a default is caught. Yellow (14) on blue (1) makes the 0x1E
  // expected below.
  gotoxy(5, 6);
  textcolor(14);
  textbackground(1);
  set_cursor_shape(3, 5);
  amview::show_presents_image();
  const Screen& s = console_screen();
  EXPECT_EQ(std::memcmp(s.video, amview::PresentsImage, kImageBytes), 0);
  EXPECT_EQ(wherex(), 5);
  EXPECT_EQ(wherey(), 6);
  EXPECT_EQ(text_attribute(), 0x1E);
  EXPECT_EQ(s.cursor_start, 3);
  EXPECT_EQ(s.cursor_end, 5);
  for (int y = 24; y <= 25; ++y) {
    EXPECT_EQ(row_text(s, y), std::string(80, ' ')) << "row " << y;
    // The mask 0x70 keeps the background bits alone; the foreground of a blank cell cannot be seen
    // and is not fixed here.
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(attr_at(s, x, y) & 0x70, 0) << x << "," << y;
  }
  EXPECT_EQ(static_cast<uint8_t>(char_at(s, 37, 2)), 250);
  EXPECT_EQ(static_cast<uint8_t>(char_at(s, 37, 18)), 250);
  EXPECT_EQ(attr_at(s, 37, 2), 0x08);
  EXPECT_EQ(row_text(s, 22, 31, 13), "presents.....");
}

// A run of text with one attribute for every character.
struct Spot {
  int x, y;
  std::string text;
  TextAttribute attr;
};

// Uses EXPECT throughout, so one run reports all wrong spots with their places instead of stopping
// at the first.
void expect_spots(const Screen& s, const std::vector<Spot>& spots) {
  for (const Spot& p : spots) {
    EXPECT_EQ(row_text(s, p.y, p.x, p.text.size()), p.text) << "at " << p.x << "," << p.y;
    for (size_t i = 0; i < p.text.size(); ++i)
      EXPECT_EQ(attr_at(s, p.x + static_cast<int>(i), p.y), p.attr) << "at " << p.x + i << "," << p.y;
  }
}

TEST(BrowserBackground, FrameLabelsAndKeyCaps) {
  console_open_headless();
  amview::draw_browser_background();
  const Screen& s = console_screen();
  EXPECT_EQ(std::memcmp(s.video, amview::BrowserBackground, kImageBytes), 0);
  EXPECT_EQ(s.cursor_start, 0x20);  // hidden
  // 76 columns wide: the frame ends at column 76, and the last lines of the test require 77 to 80
  // to be blank on all rows.
  const std::string top(76, '\xDF');
  const std::string bar = "\xDD", shadow = "\xDE";
  std::vector<Spot> spots = {
      {1, 1, top, 0x39},
      {1, 23, top, 0x39},
      {4, 24, "ANSi Viewer Coded by:", 0x07},
      {26, 24, "ZUK", 0x0F},
      {31, 24, "ANSis done by:", 0x07},
      {46, 24, "Hollow Frost", 0x07},
      {59, 24, "/", 0x0F},
      {61, 24, "ZUK", 0x0F},
  };
  // Rows 2, 12 and 21 sample the top, middle and end of the file boxes, and 22 is their bottom
  // edge. The bars at 1, 15, 30, 45 and 60 open the five boxes; the one at 76 closes the frame.
  for (int y : {2, 12, 21, 22}) {
    for (int x : {1, 15, 30, 45, 60, 76}) spots.push_back({x, y, bar, 0x39});
  }
  for (int y : {2, 12, 21}) {
    for (int x : {14, 29, 44, 59, 75}) spots.push_back({x, y, shadow, 0x01});
    // The inside of each box, between its bar and its shadow: for the second, bar 15, blanks 16 to
    // 28, shadow 29. The text alone is compared, not its colour.
    for (const auto& [first, last] : {std::pair{2, 13}, {16, 28}, {31, 43}, {46, 58}, {61, 74}})
      EXPECT_EQ(row_text(s, y, first, last - first + 1), std::string(last - first + 1, ' '));
  }
  // The bottom edge has half blocks with a full block in the last column: for the first box,
  // twelve \xDC in columns 2 to 13 and \xDB in 14.
  for (const auto& [first, last] : {std::pair{2, 14}, {16, 29}, {31, 44}, {46, 59}, {61, 75}})
    spots.push_back({first, 22, std::string(last - first, '\xDC') + "\xDB", 0x01});
  const struct {
    int x;
    std::string key, what;
  } caps[] = {{15, "F1", "HELP!\xAD!"}, {30, "F2", "Scrolling ON/OFF"}, {54, "C", "Config"}};
  for (const auto& c : caps) {
    // The parts are placed relative to the cap's end. For F1 at 15, after is 17: left edge at 14,
    // name at 15 and 16, right edge at 17, shadow at 18, label from 20. Column 19 is not checked.
    const int after = c.x + static_cast<int>(c.key.size());
    spots.push_back({c.x - 1, 25, "\xDE", 0x08});
    spots.push_back({c.x, 25, c.key, 0x70});
    spots.push_back({after, 25, "\xDD", 0x0F});
    spots.push_back({after + 1, 25, "\xFE", 0x08});
    spots.push_back({after + 3, 25, c.what, 0x0F});
  }
  expect_spots(s, spots);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(row_text(s, y, 77, 4), "    ") << "row " << y;
}

TEST(SaverImage, TitleOnRow8InItsColours) {
  console_open_headless();
  puttext(amview::SaverImage);
  const Screen& s = console_screen();
  // Sixteen characters up to \xE1 and thirteen after it make 29, columns 26 to 54, the range the
  // last loop leaves out.
  EXPECT_EQ(row_text(s, 8, 26, 29), "ANSI Orbit v0.9\xE1 Screen Saver");
  // One letter per cell: F white, D light magenta, 5 magenta, 4 red, C light red blank,
  // 7 light grey; '.' for the blank before "Screen", which is not fixed.
  const std::string colours = "FDD5CFDDD5CFD4D5.777777777777";
  for (size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] == '.') continue;
    // One hex digit is the whole attribute, so a match also proves a black background without
    // blink.
    const int want = std::stoi(std::string(1, colours[i]), nullptr, 16);
    EXPECT_EQ(attr_at(s, 26 + static_cast<int>(i), 8), want) << "column " << 26 + i;
  }
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      if (y == 8 && x >= 26 && x <= 54) continue;
      EXPECT_EQ(char_at(s, x, y), ' ') << x << "," << y;
      EXPECT_EQ(attr_at(s, x, y), 0x0F) << x << "," << y;
    }
  }
}

// ---- Cursor shapes -------------------------------------------------------------------

TEST(Cursor, ShowSetsOnlyBit0OfTheBiosByteThenLines2To4) {
  // Values with bit 0 clear and set, among them both extremes: 0x60 must become 0x61 and 0xFE
  // become 0xFF, while 0x61 and 0xFF stay as they are.
  for (uint8_t before : {0x00, 0x60, 0x61, 0xFE, 0xFF}) {
    console_open_headless();
    bios_video_control() = before;
    amview::hide_cursor();
    EXPECT_EQ(console_screen().cursor_start, 0x20);
    EXPECT_EQ(console_screen().cursor_end, 0);
    amview::show_cursor();
    EXPECT_EQ(bios_video_control(), before | 1) << "from " << int(before);
    EXPECT_EQ(console_screen().cursor_start, 2);
    EXPECT_EQ(console_screen().cursor_end, 4);
  }
}

// ---- The wipe ------------------------------------------------------------------------

TEST(Wipe, BlanksFromTheCentreOutwardsOneStepEvery50ms) {
  // Step n, from 0, reaches from column 40 - n to 40 + n. Column 1 is reached at step 39, but
  // column 80 needs step 40, hence 41 steps.
  constexpr int kSteps = 41, kStepMs = 50;
  int probes_run = 0;
  KeyScript script;
  // A probe half-way through each step's delay sees the screen as the step before left it.
  for (int done = 0; done + 1 < kSteps; ++done) {
    // done is captured by value because the probe runs long after this loop has ended. The delay
    // comes before the blanking: step 0 shows from 50 ms and step 1 from 100, so the first probe,
    // at 75, sees column 40 alone.
    script.at(kStepMs * (done + 1) + kStepMs / 2).probe([done, &probes_run](const Screen& s) {
      ++probes_run;
      // The left edge is held at column 1. No such limit is needed on the right, as the last probe
      // has done = 39 and ends at 79.
      const int first = std::max(1, 40 - done), last = 40 + done;
      for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
          const bool blank = x >= first && x <= last;
          // An ASSERT leaves just this probe, so a wrong step gives one message rather than up to
          // 2000, and later probes still run.
          ASSERT_EQ(!is_mark(s, x, y), blank) << "after step " << done << " at " << x << "," << y;
        }
      }
    });
  }
  console_open_headless(script);
  // Set after the console is opened and before the wipe, whose blanks are expected in this
  // attribute, 0x07, at the end.
  textcolor(7);
  textbackground(0);
  fill_with_mark(console_screen());
  amview::wipe_from_centre();
  // The checks inside the probes count for nothing if the probes did not run, so their number is
  // checked too: 40, one for each step but the last.
  EXPECT_EQ(probes_run, kSteps - 1);
  EXPECT_EQ(clock_ms(), static_cast<uint64_t>(kSteps * kStepMs));
  const Screen& s = console_screen();
  // The probes ask merely whether a cell has lost its mark. Here the finished screen must hold
  // real blanks in the right colour.
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(row_text(s, y), std::string(80, ' ')) << "row " << y;
    for (int x = 1; x <= 80; ++x) EXPECT_EQ(attr_at(s, x, y), 0x07) << x << "," << y;
  }
}

}  // namespace
