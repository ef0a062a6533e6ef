// The renderer on the headless console: file bytes in, cells, attributes and cursor out,
// as the file left the screen after its last line end (before the marquee); then pacing,
// keys while drawing, the marquee's frames, and the end on a file that cannot be read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "backend.h"
#include "headless_backend.h"
#include "renderer_hooks.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "viewer.h"

namespace {

using console::KeyScript;
using testing_support::attr_at;
using testing_support::row_text;

using testing_support::TempDir;
constexpr char kArtName[] = "ART.ANS";  // the fixture file's name

// The screen and the clock when the file had been drawn, before the marquee.
struct Drawn {
  // A full copy, not a reference: by the time a test looks, the marquee and the browser frame have
  // gone over the live screen. Tests that need the state after render_file returned read
  // console_screen() instead.
  console::Screen screen;
  uint64_t at_ms = 0;
  // Stays false when the hook did not run, which is how the Escape tests tell a drawing that was
  // broken off from one that reached its end.
  bool seen = false;
};
// Shared by keep_drawn, which fills it, and the tests, which read it after render_bytes. It holds
// the latest run alone, so a test must check it before rendering again.
Drawn drawn;

void keep_drawn(const console::Screen& s) {
  drawn.screen = s;
  drawn.at_ms = console::clock_ms();
  drawn.seen = true;
}

// Draws `bytes` with render_file on a fresh headless console driven by `script`.
void render_bytes(const std::string& bytes, KeyScript script = {}, uint16_t speed = 0) {
  // Declared first so that the directory object outlives render_file, which opens the fixture by
  // its path.
  TempDir dir("am-renderer");
  std::string path = dir.write(kArtName, bytes);
  console::console_open_headless(std::move(script));
  // Without this reset a run that never reaches the hook would still show seen == true and the
  // picture of the run before.
  drawn = Drawn{};
  amview::render_hooks.drawn = keep_drawn;
  amview::render_file(path, speed, amview::kViewMode);
  // Back to default hooks, so that keep_drawn is not called by a test that draws without this
  // helper. The console itself stays open for the caller, who may still read its screen, clock and
  // keys.
  amview::render_hooks = amview::RenderHooks{};
}

// `text` from column x of row y; every one of its cells in attribute `attr` unless -1.
struct Want {
  int x, y;
  std::string text;
  // An int rather than a TextAttribute, because all values of the byte are real attributes (0 is
  // black on black) and -1 has to lie outside them.
  int attr = -1;
};

// One row of kCases: the file's bytes and what the screen must hold at the drawn hook. Columns and
// rows count from 1, which frees 0 to mean "not checked" for the cursor.
struct RenderCase {
  const char* what;
  std::string bytes;
  std::vector<Want> wants;
  int cursor_x = 0, cursor_y = 0;  // 0: not checked
  int cols = 80;
};

// Kept apart from the text that follows it because a hex escape takes in all hex digits after it:
// "\x1bAyX" would be read as the escape \x1bA. It must stay above kCases, whose initialisers use
// it, since objects in one source file are initialised in order of definition.
const std::string E = "\x1b";

// Twenty-five numbered lines, each with its line end. The one after L25 falls on the bottom row
// and scrolls once, so L2 comes to row 1, L25 to row 24, and row 25 is empty.
std::string lines_of_25() {
  std::string s;
  for (int i = 1; i <= 25; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

// In an attribute the low four bits are the foreground, the next three the background and 0x80 is
// blink: 0x1C is light red (12) on blue (1), 0x87 light grey blinking. ANSI and the PC number red
// and blue the other way round, so code 31 gives 4 and 34 gives 1. Each case is a file of its own:
// the ESC[44;37m case expects 0x02 straight after a case that ended bright, so brightness must not
// carry over from one file to the next.
const RenderCase kCases[] = {
    {"ESC[2J clears in the current background and homes", E + "[44mABC" + E + "[2JX",
     {{1, 1, "X", 0x10}, {2, 1, "  ", 0x10}, {80, 25, " ", 0x10}}, 1, 2},
    {"ESC[J and ESC[K do nothing", "AB" + E + "[JC" + E + "[KD", {{1, 1, "ABCD "}}},
    {"ESC[k clears to the end of the line", "ABCDEF" + E + "[3D" + E + "[kX",
     {{1, 1, "ABCX  "}}},
    {"ESC[0m gives light grey on black", E + "[31;44mA" + E + "[0mB",
     {{1, 1, "A", 0x14}, {2, 1, "B", 0x07}}},
    {"ESC[1m first gives dark grey: the foreground code starts at 30", E + "[1mA",
     {{1, 1, "A", 0x08}}},
    {"ESC[1;5m blinks, ESC[5;1m is bright: the later attribute wins",
     E + "[37m" + E + "[1;5mA" + E + "[5;1mB", {{1, 1, "A", 0x87}, {2, 1, "B", 0x0F}}},
    {"ESC[1;31;44m is bright red on blue", E + "[1;31;44mA", {{1, 1, "A", 0x1C}}},
    {"ESC[0;1;31;44m is the same: the first of four has no effect", E + "[0;1;31;44mA",
     {{1, 1, "A", 0x1C}}},
    {"ESC[0;1;31m: grey on black first, then bright red", E + "[44m" + E + "[0;1;31mA",
     {{1, 1, "A", 0x0C}}},
    {"ESC[1;33;4m changes only the attribute", E + "[37m" + E + "[1;33;4mA",
     {{1, 1, "A", 0x0F}}},
    {"ESC[44;37m changes nothing and the codes stay stored",
     E + "[32m" + E + "[44;37mA" + E + "[1mB", {{1, 1, "A", 0x02}, {2, 1, "B", 0x02}}},
    {"d;nnm with d 0 resets the other colour", E + "[44m" + E + "[0;32mA",
     {{1, 1, "A", 0x02}}},
    {"dd;bbm sets both colours", E + "[32;44mA", {{1, 1, "A", 0x12}}},
    {"ANSI colour order", E + "[31mA" + E + "[33mB" + E + "[34mC" + E + "[36mD" + E + "[46mE",
     {{1, 1, "A", 0x04}, {2, 1, "B", 0x06}, {3, 1, "C", 0x01}, {4, 1, "D", 0x03},
      {5, 1, "E", 0x33}}},
    {"ESC[5;10H", E + "[5;10HA", {{10, 5, "A"}}},
    {"ESC[5;10f", E + "[5;10fA", {{10, 5, "A"}}},
    {"ESC[10;5H", E + "[10;5HA", {{5, 10, "A"}}},
    {"ESC[;15H and ESC[;5H go to row 1", E + "[3;3H" + E + "[;15HA" + E + "[;5HB",
     {{15, 1, "A"}, {5, 1, "B"}}},
    {"ESC[7;H and ESC[12;f go to column 1", E + "[7;HA" + E + "[12;fB",
     {{1, 7, "A"}, {1, 12, "B"}}},
    {"ESC[s, ESC[5;10H, ESC[u", E + "[3;4H" + E + "[s" + E + "[5;10H" + E + "[uA",
     {{4, 3, "A"}}},
    {"ESC[u with nothing saved goes to 1,1", E + "[5;5H" + E + "[uA", {{1, 1, "A"}}},
    {"moves off the screen leave the cursor where it is",
     "AB" + E + "[5DC" + E + "[A" + E + "[99BD", {{1, 1, "ABCD "}}},
    {"moves within the screen", E + "[3BA" + E + "[2CB" + E + "[AC" + E + "[2DD",
     {{1, 4, "A  B"}, {4, 3, "DC"}}},
    {"ESC[=13h selects mode 1 and writes h", E + "[=13h", {{1, 1, "h "}}, 1, 2, 40},
    {"ESC[=7h is used up without effect", E + "[=7hA", {{1, 1, "A "}}},
    {"ESC[=3h clears to grey on black; the codes stay",
     E + "[44mA" + E + "[=3hB" + E + "[1mC", {{1, 1, "B", 0x07}, {2, 1, "C", 0x18}}},
    {"any introducer: ESC(2J", "AB" + E + "(2JC", {{1, 1, "C "}}},
    {"ESC A y uses up both", E + "AyX", {{1, 1, "X "}}},
    {"ESC[?7h leaves 7h as text", E + "[?7h", {{1, 1, "7h "}}},
    {"a three-digit parameter uses up four characters", "AB" + E + "[100DC" + E + "[100;5H",
     {{1, 1, "ABC5H "}}},
    {"a parameter that is no number is 0, which goes nowhere",
     E + "[3;3H" + E + "[;a5HA", {{3, 3, "A"}}},
    {"parameters convert with a sign or as $hex", E + "[2;+5HA" + E + "[;$AHB",
     {{5, 2, "A"}, {10, 1, "B"}}},
    {"TAB is a glyph; BS and BEL act", "A\tB\bC\aD", {{1, 1, "A\tCD "}}},
    {"a line of 80 and CR LF leaves an empty row", std::string(80, 'a') + "\r\nB",
     {{1, 2, " "}, {1, 3, "B"}}, 1, 4},
    {"LF alone moves down in the same column", "A\nB\nC", {{1, 1, "A"}, {2, 2, "B"}, {3, 3, "C"}}},
    {"CR alone and CR LF are line ends", "A\rB\r\nC", {{1, 1, "A"}, {1, 2, "B"}, {1, 3, "C"}},
     1, 4},
    {"an LF after CR LF is a character", "A\r\n\nB", {{1, 3, "B"}}, 1, 4},
    {"Ctrl-Z ends the file after one line end", "A\x1a\r\nB", {{1, 1, "A"}, {1, 2, " "}}, 1, 2},
    {"an empty file: one line end", "", {}, 1, 2},
    {"the line end on the bottom row scrolls", lines_of_25(),
     {{1, 1, "L2 "}, {1, 24, "L25"}, {1, 25, "   "}}, 1, 25},
    {"cut short by a line end: the attribute was set, not applied",
     E + "[37m" + E + "[1;33;4\r\nA" + E + "[32mB", {{1, 2, "A", 0x07}, {2, 2, "B", 0x0A}}},
    {"ESC at a line end ends with the line", "A" + E + "\r\nB", {{1, 1, "A "}, {1, 2, "B "}}},
    {"ESC[5;1 at the end of the data does nothing", "A" + E + "[5;1", {{1, 1, "A "}}, 1, 2},
};

TEST(Renderer, DrawsEachCaseAsTheTreeSays) {
  for (const RenderCase& c : kCases) {
    SCOPED_TRACE(c.what);
    render_bytes(c.bytes);
    // An ASSERT, as drawn.screen is a default screen if the hook did not run and the checks below
    // would mean nothing.
    ASSERT_TRUE(drawn.seen);
    const console::Screen& s = drawn.screen;
    EXPECT_EQ(s.cols, c.cols);
    for (const Want& w : c.wants) {
      // Mind the argument order: row_text takes the row first and then the column, attr_at the
      // column first.
      EXPECT_EQ(row_text(s, w.y, w.x, static_cast<int>(w.text.size())), w.text)
          << "at column " << w.x << ", row " << w.y;
      if (w.attr < 0) continue;
      // Blanks are checked too. That is how the ESC[2J case proves the colour of the cleared
      // cells, which hold no visible character.
      for (size_t i = 0; i < w.text.size(); ++i)
        EXPECT_EQ(attr_at(s, w.x + static_cast<int>(i), w.y), w.attr)
            << "attribute at column " << w.x + i << ", row " << w.y;
    }
    // cursor_x decides for both: a case that gives cursor_y alone would have it ignored.
    if (c.cursor_x) {
      EXPECT_EQ(s.cursor_x, c.cursor_x);
      EXPECT_EQ(s.cursor_y, c.cursor_y);
    }
  }
}

// At 7 ms a step, the empty file costs one step, "AB" two, and two line ends plus "A" three.
// ESC[1m adds nothing to the two steps of "AB". The time is taken at the drawn hook, so the
// marquee's frames do not count.
TEST(Renderer, EveryStepWaitsSpeedMillisecondsAndSequencesDoNot) {
  struct Case {
    std::string bytes;
    uint64_t ms;
  } cases[] = {{"", 7}, {"AB", 14}, {"\r\n\r\nA", 21}, {E + "[1mAB", 14}};
  for (const Case& c : cases) {
    render_bytes(c.bytes, {}, 7);
    EXPECT_EQ(drawn.at_ms, c.ms) << testing::PrintToString(c.bytes);
  }
}

TEST(Renderer, EscapeWhileDrawingStopsAtOnceAndLeavesThePicture) {
  // The sixth step runs from 50 to 60 ms and the key comes at 55. So A to F are on the screen, G
  // is not, and the clock stands at 60 when the drawing ends.
  render_bytes(E + "[32mABCDEFGHIJ\r\nKL", KeyScript().at(55).key(27), 10);
  const console::Screen& s = console::console_screen();
  EXPECT_FALSE(drawn.seen);
  EXPECT_EQ(row_text(s, 1, 1, 8), "ABCDEF  ");
  // Columns 26 and 27 of the bottom row are where the marquee puts its left edge, "-" and "=".
  EXPECT_EQ(row_text(s, 25, 26, 2), "  ") << "no marquee";
  EXPECT_EQ(console::text_attribute(), 0x02) << "the attribute stays as the file left it";
  EXPECT_EQ(s.cursor_x, 7);
  EXPECT_EQ(console::clock_ms(), 60u);
}

// A hand-written speed far beyond the editor's (20000 ms, or -1 read as 65535): the wait
// before a character watches for keys, so Escape ends the drawing within 50 ms of virtual
// time, as if pressed between two characters; with no key the pacing is unchanged.
TEST(Renderer, EscapeAtASlowSpeedEndsTheDrawingWithinAFrame) {
  for (uint16_t speed : {uint16_t{20000}, uint16_t{65535}}) {
    SCOPED_TRACE(speed);
    render_bytes("ABC", KeyScript().at(1234).key(27), speed);
    EXPECT_FALSE(drawn.seen);
    uint64_t ended = console::clock_ms();
    // The times are unsigned, so an end before 1234 would wrap to a huge difference in the next
    // check. This line reports that case plainly.
    EXPECT_GE(ended, 1234u);
    EXPECT_LE(ended - 1234, 50u) << "ended at " << ended << " ms";
    // The key arrives during the first step, and "A" is still drawn; B and C are not.
    EXPECT_EQ(row_text(console::console_screen(), 1, 1, 3), "A  ");
    render_bytes("AB", {}, speed);
    // The product is computed in unsigned int, so for 65535 it is 131070 and does not wrap at 16
    // bits.
    EXPECT_EQ(drawn.at_ms, 2u * speed) << "two steps of the full wait";
  }
}

TEST(Renderer, OtherKeysWhileDrawingAreDroppedAndTheBrowserFrameFollows) {
  // Both keys arrive in the third step. The full row of ten letters shows that neither stopped the
  // drawing, and the empty keyboard at the end that neither was left for the browser.
  render_bytes("ABCDEFGHIJ", KeyScript().at(25).key('x').ext(console::scan::kUp), 10);
  ASSERT_TRUE(drawn.seen);
  EXPECT_EQ(row_text(drawn.screen, 1, 1, 10), "ABCDEFGHIJ");
  const console::Screen& s = console::console_screen();
  EXPECT_EQ(std::memcmp(s.video, amview::BrowserBackground, console::kImageBytes), 0);
  EXPECT_EQ(s.cursor_start, console::kCursorHidden);
  EXPECT_FALSE(console::kbhit());
}

TEST(Renderer, EscapeDuringTheMarqueeOnlyEndsTheMarquee) {
  // At speed 0 the drawing takes no virtual time, so the marquee starts at 0. Its frames last 150
  // ms, and a key pressed at 50 is noticed when the first is over.
  render_bytes("AB", KeyScript().at(50).key(27));
  ASSERT_TRUE(drawn.seen);
  EXPECT_EQ(console::clock_ms(), 150u) << "one frame, then the key";
  const console::Screen& s = console::console_screen();
  EXPECT_EQ(std::memcmp(s.video, amview::BrowserBackground, console::kImageBytes), 0);
}

// The bottom row as (character, attribute) from column 26 to 49.
std::string marquee_cells(const console::Screen& s) {
  // Four characters a cell: the character, two hex digits of attribute and a separating blank. A
  // white P becomes "P0f ", a blue blank " 01 ".
  std::string out;
  char buf[8];
  for (int x = 26; x <= 49; ++x) {
    std::snprintf(buf, sizeof buf, "%c%02x ", *console::cell_at(s, x, 25), attr_at(s, x, 25));
    out += buf;
  }
  return out;
}

TEST(Marquee, FirstFrameShowsTheWhitePAndFrameTwentyTheWholeMessage) {
  // The probes fill these by reference while key_wait_marquee runs, so they must be declared
  // outside the script and outlive that call.
  std::string first, twentieth;
  console::Screen seen;
  // Frame n is on the screen from n * 150 ms, so the probes at 160 and 3010 look 10 ms after
  // frames 1 and 20. The message moves one column left a frame: its P stands at column 47 in the
  // first and at 47 - 19 = 28 in the twentieth.
  console::console_open_headless(
      KeyScript()
          .at(160).probe([&](const console::Screen& s) { first = marquee_cells(s); seen = s; })
          .at(3010).probe([&](const console::Screen& s) { twentieth = marquee_cells(s); })
          .at(3020).key('k'));
  amview::key_wait_marquee();
  std::string blue_blanks;
  for (int x = 28; x <= 46; ++x) blue_blanks += " 01 ";
  EXPECT_EQ(first, "-09 =09 " + blue_blanks + "P0f =09 -09 ");
  EXPECT_EQ(twentieth,
            "-09 =09 "
            "P0f r0b e03 s03 s03  03 a03 n03 y03  03 K03 e03 y03  03 !03 !03 !03 !08  03 "
            " 01 "
            "=09 -09 ");
  EXPECT_EQ(seen.cursor_start, console::kCursorHidden);
  EXPECT_EQ(console::clock_ms(), 3150u) << "the key is noticed after frame 21";
  EXPECT_FALSE(console::kbhit()) << "the key was read";
  EXPECT_EQ(console::text_attribute() & 0x70, 0) << "the background is left black";
}

// Runs in a child process, because render_file is expected to end the program. The exit handler
// prints the hook state to standard error after the report, so "hooks 0" holds only if the saver
// was taken out before that handler ran.
TEST(RendererDeath, AFileThatCannotBeOpenedEndsWithItsDosNumberAndTheHooksOff) {
  TempDir dir("am-renderer");
  // ART.ANS is created and the name with .GONE is not: the directory exists and just the file is
  // missing, which is DOS error 2.
  std::string missing = dir.write(kArtName, "") + ".GONE";
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the report goes to standard output; the death test reads stderr
        console::console_open_headless();
        amview::install_saver_hooks();
        std::atexit([] { std::fprintf(stderr, "hooks %d\n", amview::saver_hooks_installed()); });
        amview::render_file(missing, 0, amview::kViewMode);
      },
      testing::ExitedWithCode(2),
      "Runtime error 002 at open file \"/tmp/am-renderer-[^\"]*/ART.ANS.GONE\"\\.\r\nhooks 0");
}

}  // namespace
