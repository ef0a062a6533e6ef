// The standard-output interpreter: bytes in, cells, attributes, cursor and host calls out.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ansi_sys.h"

using namespace console;

namespace {

// Feeds byte strings to the interpreter and checks the cells, cursor, beeps and queued keys it
// leaves. A Term holds screen, interpreter and host for one run; expect_cells and snapshot read
// them once the bytes are written. The table from cases() serves two tests, one against the
// expectations written in it and one against the same input cut in two, so a new entry is covered
// by both. Columns and rows count from 1. ESC is a literal of its own because a hex escape takes
// every hex digit that follows: in one literal, the "Ab" after it would become part of the number.
#define ESC "\x1b"

// A byte string that may hold NUL bytes.
std::string operator""_b(const char* s, size_t n) { return std::string(s, n); }

// Adds up what arrives over the whole run, so a result is the same whether the interpreter hands
// its keys over in one call or in several.
struct RecordingHost : AnsiSysHost {
  int beeps = 0;
  std::string keys;
  void beep() override { ++beeps; }
  void queue_keys(const uint8_t* bytes, size_t n) override {
    // The length comes from the caller, so a NUL among the keys would be kept and not end the
    // string.
    keys.append(reinterpret_cast<const char*>(bytes), n);
  }
};

// A screen in `mode`, an interpreter fresh from reset, and what reached the host.
struct Term {
  Screen s;
  AnsiSys a;
  RecordingHost host;
  explicit Term(int mode) {
    screen_set_mode(s, mode);
    ansi_sys_reset(a);
  }
  // One call here is exactly one ansi_sys_write, which is what lets the split and random tests
  // choose where the input is cut. The size is passed along, so NUL bytes reach the interpreter.
  void write(const std::string& bytes) {
    ansi_sys_write(a, s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), host);
  }
};

// Cells from column x of row y should show `text`, every one in `attr`.
struct Cells {
  // Both count from 1. The text runs along a single row and does not wrap, so output that crosses
  // a row end needs two entries, as {79, 1, "XY"} and {1, 2, "Z"}.
  int x, y;
  std::string text;
  int attr;
};

// One input and what it must leave on a fresh Term. Cells that are not listed are not checked, so
// a case that must prove nothing was drawn lists a blank there.
struct Case {
  const char* name;
  int mode;
  // A plain literal ends at its first NUL when it becomes a string; input that holds one needs the
  // _b suffix.
  std::string input;
  std::vector<Cells> cells;
  // The position after the last byte. A glyph in the last column wraps at once, so "XY" from
  // column 79 ends at 1,2 and not at column 80.
  int cursor_x, cursor_y;
  // The defaults are checked too: a case that leaves out beeps and keys asserts that nothing
  // reached the host.
  int beeps = 0;
  std::string keys = "";
};

// The parentheses pick the count-and-character constructor; braces would be taken as a list of
// characters.
std::string blanks(int n) { return std::string(n, ' '); }

void expect_cells(const Screen& s, const Cells& c, const char* name) {
  for (size_t i = 0; i < c.text.size(); ++i) {
    const int x = c.x + static_cast<int>(i);
    // Stops before cell_at is asked for a position outside the screen. The ASSERT leaves only this
    // function, so the caller goes on with its other checks.
    ASSERT_TRUE(on_screen(s, x, c.y)) << name;
    const uint8_t* cell = cell_at(s, x, c.y);
    // Where char is signed, the glyph 0xFF would be -1 in the text and 255 in the cell; the cast
    // makes both 255.
    EXPECT_EQ(cell[0], static_cast<uint8_t>(c.text[i])) << name << " at " << x << "," << c.y;
    EXPECT_EQ(cell[1], c.attr) << name << " attribute at " << x << "," << c.y;
  }
}

// Each case gets a new Term, so no colour, wrap setting or saved position carries over to the
// next. The checks after the write do not stop at a failure, so one run reports everything that
// differs.
void expect_case(const Case& c) {
  Term r(c.mode);
  r.write(c.input);
  for (const Cells& cells : c.cells) expect_cells(r.s, cells, c.name);
  EXPECT_EQ(r.s.cursor_x, c.cursor_x) << c.name;
  EXPECT_EQ(r.s.cursor_y, c.cursor_y) << c.name;
  EXPECT_EQ(r.host.beeps, c.beeps) << c.name;
  EXPECT_EQ(r.host.keys, c.keys) << c.name;
}

// Entries are filled by position: name, mode, input, cells, cursor column, cursor row, then beeps
// and keys where needed. Mode 3 is 80 x 25, mode 1 is 40 x 25 and mode 256 is 40 x 50. In the
// scrolling cases the X put on row 2 must end on row 1, which shows that the screen moved up by
// exactly one row.
const std::vector<Case>& cases() {
  // Attributes hold the background in the high half and the foreground in the low. ESC[1;5;7m
  // starts from 0x07: 1 gives 0x0F, 5 gives 0x8F, and 7 swaps in black on grey but keeps bright
  // and blink, giving 0xF8. Numbers are kept modulo 256, so 286 acts as 30, black. In a quoted
  // string each byte is a parameter: "!" is 33, hence 0x06. Tab stops are columns 9, 17 and so on
  // to 73, so a tab at 75 blanks six cells and wraps.
  static const std::vector<Case> kCases = {
      // Drawing and wrap.
      {"plain text", 3, "AB", {{1, 1, "AB", 0x07}}, 3, 1},
      {"control bytes are glyphs", 3, "\x00\x1a\x7f\xff\x01\x1b[0m\x0e"_b,
       {{1, 1, "\x00\x1a\x7f\xff\x01\x0e"_b, 0x07}}, 7, 1},
      {"last column moves the cursor on at once", 3, ESC "[1;79HXY", {{79, 1, "XY", 0x07}}, 1, 2},
      {"wrap goes on at column 1", 3, ESC "[1;79HXYZ", {{79, 1, "XY", 0x07}, {1, 2, "Z", 0x07}},
       2, 2},
      {"wrap off =7l: last column overwritten", 3, ESC "[=7l" ESC "[1;79HXYZ",
       {{79, 1, "XZ", 0x07}, {1, 2, " ", 0x07}}, 80, 1},
      {"wrap off ?7l", 3, ESC "[?7l" ESC "[1;80HQR", {{80, 1, "R", 0x07}, {1, 2, " ", 0x07}}, 80,
       1},
      {"wrap off 7l", 3, ESC "[7l" ESC "[1;80HQR", {{80, 1, "R", 0x07}, {1, 2, " ", 0x07}}, 80, 1},
      {"wrap on again =7h", 3, ESC "[=7l" ESC "[=7h" ESC "[1;80HQR",
       {{80, 1, "Q", 0x07}, {1, 2, "R", 0x07}}, 2, 2},
      {"wrap off: CR LF still move", 3, ESC "[=7l" ESC "[1;80HQ\r\nR",
       {{80, 1, "Q", 0x07}, {1, 2, "R", 0x07}}, 2, 2},
      {"wrap below last row scrolls in own colours", 3, ESC "[2;1HX" ESC "[44m" ESC "[25;80HY",
       {{1, 1, "X", 0x07}, {80, 24, "Y", 0x17}, {1, 25, blanks(80), 0x17}}, 1, 25},
      {"40 columns wrap", 1, ESC "[1;40HXY", {{40, 1, "X", 0x07}, {1, 2, "Y", 0x07}}, 2, 2},
      {"40 x 50 scrolls at row 50", 256, ESC "[2;1HX" ESC "[50;40HY",
       {{1, 1, "X", 0x07}, {40, 49, "Y", 0x07}, {1, 50, blanks(40), 0x07}}, 1, 50},

      // Control characters.
      {"LF keeps the column", 3, "ab\n", {{1, 1, "ab", 0x07}}, 3, 2},
      {"LF on the last row scrolls in own colours", 3, ESC "[2;1HX" ESC "[41m" ESC "[25;5H\n",
       {{1, 1, "X", 0x07}, {1, 25, blanks(80), 0x47}}, 5, 25},
      {"CR to column 1", 3, "abc\rX", {{1, 1, "Xbc", 0x07}}, 2, 1},
      {"BS moves back without erasing", 3, "abc\b", {{1, 1, "abc", 0x07}}, 3, 1},
      {"BS then a glyph overwrites", 3, "abc\bX", {{1, 1, "abX", 0x07}}, 4, 1},
      {"BS at column 1 does nothing", 3, ESC "[2;1H\b\bX", {{1, 2, "X", 0x07}}, 2, 2},
      {"BEL beeps and draws nothing", 3, "a\ab\a", {{1, 1, "ab ", 0x07}}, 3, 1, 2},
      {"TAB to column 9", 3, "\tX", {{1, 1, blanks(8) + "X", 0x07}}, 10, 1},
      {"TAB from inside a stop", 3, "abc\tX", {{1, 1, "abc     X", 0x07}}, 10, 1},
      {"TAB on a stop goes to the next", 3, "abcdefgh\tX", {{9, 1, blanks(8) + "X", 0x07}}, 18, 1},
      {"TAB blanks over text in own colours", 3, "abcdef\r" ESC "[44m\tX",
       {{1, 1, blanks(8) + "X", 0x17}}, 10, 1},
      {"TAB past the last stop ends the row and wraps", 3, ESC "[1;75H\tX",
       {{75, 1, blanks(6), 0x07}, {1, 2, "X", 0x07}}, 2, 2},
      {"TAB with wrap off stays on the last column", 3, ESC "[=7l" ESC "[1;75Hab\tX",
       {{75, 1, "ab   X", 0x07}}, 80, 1},
      {"TAB in 40 columns wraps after column 40", 1, ESC "[1;33H\tX", {{1, 2, "X", 0x07}}, 2, 2},

      // Escape and sequence framing.
      {"ESC before another byte is dropped", 3, ESC "Ab", {{1, 1, "Ab", 0x07}}, 3, 1},
      {"ESC ESC [ is still a sequence", 3, ESC ESC "[1mX", {{1, 1, "X", 0x0F}}, 2, 1},
      {"ESC then CR acts as CR", 3, "ab" ESC "\rX", {{1, 1, "Xb", 0x07}}, 2, 1},
      {"unknown final byte is output", 3, ESC "[5xY", {{1, 1, "xY", 0x07}}, 3, 1},
      {"stray byte abandons the sequence", 3, ESC "[1 X", {{1, 1, " X", 0x07}}, 3, 1},
      {"ESC inside a sequence is a glyph", 3, ESC "[1" ESC "[0mZ", {{1, 1, "\x1b[0mZ", 0x07}}, 6,
       1},
      {"CR inside a sequence acts", 3, "ab" ESC "[3\rX", {{1, 1, "Xb", 0x07}}, 2, 1},
      {"TAB inside a sequence expands", 3, "ab" ESC "[3\tX", {{1, 1, "ab      X", 0x07}}, 10, 1},
      {"= and ? ignored wherever they stand", 3, ESC "[=1;3?3mX", {{1, 1, "X", 0x0E}}, 2, 1},
      {"= and ? inside a position", 3, ESC "[?=2?5;=7=HX", {{7, 25, "X", 0x07}}, 8, 25},
      {"count wraps at 256", 3, ESC "[257CX", {{2, 1, "X", 0x07}}, 3, 1},
      {"256 is 0, which is 1", 3, ESC "[256CX", {{2, 1, "X", 0x07}}, 3, 1},
      {"colour wraps at 256", 3, ESC "[286mX", {{1, 1, "X", 0x00}}, 2, 1},
      {"position wraps at 256", 3, ESC "[258;261HX", {{5, 2, "X", 0x07}}, 6, 2},

      // Cursor position.
      {"H alone is home", 3, "abc" ESC "[HX", {{1, 1, "Xbc", 0x07}}, 2, 1},
      {"H with zeros is home", 3, "abc" ESC "[0;0HX", {{1, 1, "Xbc", 0x07}}, 2, 1},
      {"H row only", 3, ESC "[5HX", {{1, 5, "X", 0x07}}, 2, 5},
      {"H column only", 3, ESC "[;5HX", {{5, 1, "X", 0x07}}, 6, 1},
      {"f as H", 3, ESC "[3;4fX", {{4, 3, "X", 0x07}}, 5, 3},
      {"H row below the screen does nothing", 3, "ab" ESC "[26;5HX", {{1, 1, "abX", 0x07}}, 4,
       1},
      {"H column clamps to the last", 3, ESC "[3;200HX", {{80, 3, "X", 0x07}}, 1, 4},
      {"H column clamps in 40 columns", 1, ESC "[2;41H", {}, 40, 2},
      {"H row 50 in 40 x 50", 256, ESC "[50;40H", {}, 40, 50},
      {"H row 51 in 40 x 50 does nothing", 256, ESC "[51;1H", {}, 1, 1},
      {"A moves up", 3, ESC "[10;10H" ESC "[3A", {}, 10, 7},
      {"A stops at row 1", 3, ESC "[10;10H" ESC "[20A", {}, 10, 1},
      {"B stops at the last row", 3, ESC "[10;10H" ESC "[99B", {}, 10, 25},
      {"B stops at row 50 in 40 x 50", 256, ESC "[99B", {}, 1, 50},
      {"C stops at the last column", 3, ESC "[10;10H" ESC "[99C", {}, 80, 10},
      {"C stops at column 40", 1, ESC "[99C", {}, 40, 1},
      {"D stops at column 1", 3, ESC "[10;10H" ESC "[99D", {}, 1, 10},
      {"missing and 0 counts are 1", 3, ESC "[10;10H" ESC "[A" ESC "[0B" ESC "[C" ESC "[2D", {},
       9, 10},
      {"C does not draw", 3, "abc\r" ESC "[2CX", {{1, 1, "abX", 0x07}}, 4, 1},
      {"u goes back to s", 3, ESC "[5;7H" ESC "[s" ESC "[HX" ESC "[u", {{1, 1, "X", 0x07}}, 7,
       5},
      {"u with nothing saved goes home", 3, ESC "[5;7H" ESC "[u", {}, 1, 1},
      {"s and u keep no colours", 3, ESC "[s" ESC "[44m" ESC "[uX", {{1, 1, "X", 0x17}}, 2, 1},

      // Erasing.
      {"J clears all in own colours and homes", 3, "abc" ESC "[44m" ESC "[2J",
       {{1, 1, blanks(80), 0x17}, {1, 25, blanks(80), 0x17}}, 1, 1},
      {"J with 0 clears all too", 3, ESC "[5;5Habc" ESC "[0J", {{5, 5, "   ", 0x07}}, 1, 1},
      {"K clears to the end of the line, cursor stays", 3,
       "abcdef" ESC "[2;1Hxyz" ESC "[1;3H" ESC "[44m" ESC "[K",
       {{1, 1, "ab", 0x07}, {3, 1, blanks(78), 0x17}, {1, 2, "xyz", 0x07}}, 3, 1},
      {"K with 1 acts the same", 3, "abcdef" ESC "[1;3H" ESC "[1K", {{1, 1, "ab    ", 0x07}}, 3,
       1},

      // Colours.
      {"m alone is 0", 3, ESC "[1;44m" ESC "[mX", {{1, 1, "X", 0x07}}, 2, 1},
      {"1 bright", 3, ESC "[1mX", {{1, 1, "X", 0x0F}}, 2, 1},
      {"4 blue foreground, bright kept", 3, ESC "[1;44;4mX", {{1, 1, "X", 0x19}}, 2, 1},
      {"5 blink", 3, ESC "[5mX", {{1, 1, "X", 0x87}}, 2, 1},
      {"7 reverse keeps bright and blink", 3, ESC "[1;5;7mX", {{1, 1, "X", 0xF8}}, 2, 1},
      {"7 over a colour", 3, ESC "[44;31;7mX", {{1, 1, "X", 0x70}}, 2, 1},
      {"8 concealed keeps bright and blink", 3, ESC "[1;5;44;8mX", {{1, 1, "X", 0x88}}, 2, 1},
      {"foregrounds in ANSI order", 3,
       ESC "[30m0" ESC "[31m1" ESC "[32m2" ESC "[33m3" ESC "[34m4" ESC "[35m5" ESC "[36m6" ESC
           "[37m7",
       {{1, 1, "0", 0x00},
        {2, 1, "1", 0x04},
        {3, 1, "2", 0x02},
        {4, 1, "3", 0x06},
        {5, 1, "4", 0x01},
        {6, 1, "5", 0x05},
        {7, 1, "6", 0x03},
        {8, 1, "7", 0x07}},
       9, 1},
      {"backgrounds in ANSI order", 3,
       ESC "[40m0" ESC "[41m1" ESC "[42m2" ESC "[43m3" ESC "[44m4" ESC "[45m5" ESC "[46m6" ESC
           "[47m7",
       {{1, 1, "0", 0x07},
        {2, 1, "1", 0x47},
        {3, 1, "2", 0x27},
        {4, 1, "3", 0x67},
        {5, 1, "4", 0x17},
        {6, 1, "5", 0x57},
        {7, 1, "6", 0x37},
        {8, 1, "7", 0x77}},
       9, 1},
      {"foreground keeps background and blink", 3, ESC "[5;44;31mX", {{1, 1, "X", 0x94}}, 2, 1},
      {"background keeps bright and blink", 3, ESC "[1;5;33;42mX", {{1, 1, "X", 0xAE}}, 2, 1},
      {"art's usual reset and colour", 3, ESC "[0;1;33;44mX", {{1, 1, "X", 0x1E}}, 2, 1},
      {"applied in order", 3, ESC "[1;0mX", {{1, 1, "X", 0x07}}, 2, 1},
      {"an empty last parameter is 0", 3, ESC "[1;mX", {{1, 1, "X", 0x07}}, 2, 1},
      {"colours last across sequences", 3, ESC "[44;1m" ESC "[33mX", {{1, 1, "X", 0x1E}}, 2, 1},
      {"other values are ignored", 3, ESC "[1;2;3;6;9;22;38;39;49;90;100mX",
       {{1, 1, "X", 0x0F}}, 2, 1},

      // Reports, key reassignment and the rest.
      {"6n reports the position as keys", 3, ESC "[12;34H" ESC "[6n", {}, 34, 12, 0,
       ESC "[12;34R\r"},
      {"6n at home", 3, ESC "[6n", {}, 1, 1, 0, ESC "[01;01R\r"},
      {"any n reports", 3, ESC "[3;9H" ESC "[n", {}, 9, 3, 0, ESC "[03;09R\r"},
      {"6n in 40 x 50", 256, ESC "[50;40H" ESC "[6n", {}, 40, 50, 0, ESC "[50;40R\r"},
      {"p is discarded", 3, ESC "[65;66pX", {{1, 1, "X ", 0x07}}, 2, 1},
      {"p with a string is discarded", 3, ESC "[0;68;\"dir\";13pX", {{1, 1, "X ", 0x07}}, 2, 1},
      {"a string swallows ESC and CR", 3, "ab" ESC "['a" ESC "\rb'pX", {{1, 1, "abX", 0x07}},
       4, 1},
      {"string bytes are parameters", 3, ESC "[\"!\"mX", {{1, 1, "X", 0x06}}, 2, 1},
      {"q does nothing", 3, ESC "[1qX", {{1, 1, "X ", 0x07}}, 2, 1},
      {"R does nothing", 3, ESC "[12;3RX", {{1, 1, "X ", 0x07}}, 2, 1},
  };
  return kCases;
}

TEST(AnsiSys, Cases) {
  for (const Case& c : cases()) expect_case(c);
}

// Everything a run leaves behind, to compare two runs.
std::string snapshot(const Term& r) {
  // The size is given because cells can hold zero bytes, which would otherwise end the string
  // early.
  std::string out(reinterpret_cast<const char*>(r.s.video), sizeof r.s.video);
  // The separators keep neighbouring numbers apart: column 1, row 12 must not read the same as
  // column 11, row 2. A saved position or an unfinished sequence is not part of the text; a
  // difference there shows only when later bytes bring it out.
  out += "|" + std::to_string(r.s.mode) + "," + std::to_string(r.s.cursor_x) + "," +
         std::to_string(r.s.cursor_y) + "," + std::to_string(r.a.attribute) + "," +
         std::to_string(r.a.wrap) + "," + std::to_string(r.host.beeps) + "|" + r.host.keys;
  return out;
}

// A sequence may be cut after any byte, so the interpreter has to carry its state from one write
// to the next. The expected result is the uncut run and not the table's values, so a failure here
// points at the cut itself.
TEST(AnsiSys, SplitAnywhereActsAsOneWrite) {
  for (const Case& c : cases()) {
    Term whole(c.mode);
    whole.write(c.input);
    const std::string want = snapshot(whole);
    // Both ends are included, so the first and last rounds make one of the two writes empty. The
    // five bytes of ESC[1mX give six splits; at k = 2 the first write ends with the sequence open
    // and no parameter read.
    for (size_t k = 0; k <= c.input.size(); ++k) {
      Term split(c.mode);
      split.write(c.input.substr(0, k));
      split.write(c.input.substr(k));
      EXPECT_EQ(snapshot(split), want) << c.name << " split at " << k;
    }
  }
}

// Random art-like bytes: drawn all at once, byte by byte and in random pieces, the screen
// must end the same. This checks the run-drawing path against the one-glyph path.
TEST(AnsiSys, RandomInputSameInAnyPieces) {
  // Single bytes such as ESC, "[" and ";" meet at random and form whole, broken and nested
  // sequences. The longer tokens make sure that the rarer states come up often: wrap off and on,
  // both widths, and a position near the bottom right corner, from where a few glyphs wrap and
  // scroll.
  static const char* const kTokens[] = {
      "\xdb\xdb\xb1\xb0", "ab",   " ",    "\r",   "\n",  "\r\n", "\t",  "\b",  "\a",
      ESC,                "[",    "0",    "1",    "3",   "4",    "7",   ";",   "m",
      "H",                "C",    "A",    "K",    "=",   "?",    "l",   "h",   "s",
      "u",                "\"",   "p",    "x",    "\x00\x1a", ESC "[=7l", ESC "[=7h",
      ESC "[0;1;33;44m",  ESC "[5C", ESC "[25;78H", ESC "[=1h", ESC "[=3h", ESC "[2J",
  };
  constexpr int kTokenCount = sizeof kTokens / sizeof kTokens[0];
  // The fixed seed makes each run produce the same input, so a failing round can be repeated.
  // Plain remainders are used because the standard fixes this generator's numbers but not those of
  // its distributions.
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    std::string input;
    for (int i = 0; i < 3000; ++i) {
      const char* t = kTokens[rng() % kTokenCount];
      // strlen gives 0 for the token that begins with NUL, so its length of 2 is written here.
      // Another token beginning with NUL would need the same length or a change to this line.
      input.append(t, t[0] == 0 ? 2 : std::strlen(t));
    }
    Term whole(3), bytes(3), pieces(3);
    whole.write(input);
    for (char ch : input) bytes.write(std::string(1, ch));
    for (size_t at = 0; at < input.size();) {
      // From 1 to 97 bytes; never 0, so the loop always advances.
      const size_t n = 1 + rng() % 97;
      // substr shortens the last piece to what is left, while the position may step past the end,
      // which also ends the loop.
      pieces.write(input.substr(at, n));
      at += n;
    }
    // Stops at the first round that differs, since a snapshot holds the whole screen and makes a
    // long message.
    ASSERT_EQ(snapshot(bytes), snapshot(whole)) << "round " << round;
    ASSERT_EQ(snapshot(pieces), snapshot(whole)) << "round " << round;
    // The input changes between 80 and 40 columns, so a cursor left at a column of the wider
    // screen would be caught here.
    ASSERT_TRUE(on_screen(whole.s, whole.s.cursor_x, whole.s.cursor_y));
  }
}

// Mode selection by ESC[=nh / ESC[=nl: mode, geometry, cleared screen.
struct ModeCase {
  const char* name;
  int mode;
  std::string input;
  // The mode the screen must end in, which need not be the number asked for: ESC[=4h must give 3,
  // and ESC[=20h must leave mode 1 as it was.
  int want_mode, want_cols, want_rows;
  std::vector<Cells> cells;
  int cursor_x, cursor_y;
};

TEST(AnsiSys, ModeSelection) {
  // In the first case the new screen is cleared to 0x07 although the colours are 0x17 by then, and
  // the X after it is still drawn in 0x17: a mode change keeps the colours but does not clear with
  // them, unlike J. In the last case the saved column 70 does not exist in 40 columns, so u goes
  // to column 40 of row 5.
  const ModeCase kModeCases[] = {
      {"=1h 40 columns, cleared", 3, "abc" ESC "[44m" ESC "[=1hX", 1, 40, 25,
       {{1, 1, "X", 0x17}, {2, 1, "  ", 0x07}}, 2, 1},
      {"=0h", 3, ESC "[=0h", 0, 40, 25, {}, 1, 1},
      {"=3h back to 80", 1, "abc" ESC "[=3h", 3, 80, 25, {{1, 1, "   ", 0x07}}, 1, 1},
      {"=2h is mode 3", 1, ESC "[=2h", 3, 80, 25, {}, 1, 1},
      {"=4h graphics is mode 3", 1, ESC "[=4h", 3, 80, 25, {}, 1, 1},
      {"=13h graphics is mode 3", 1, ESC "[=13h", 3, 80, 25, {}, 1, 1},
      {"=19h graphics is mode 3", 1, ESC "[=19h", 3, 80, 25, {}, 1, 1},
      {"=20h does nothing", 1, "ab" ESC "[=20h", 1, 40, 25, {{1, 1, "ab", 0x07}}, 3, 1},
      {"=12h does nothing", 1, "ab" ESC "[=12h", 1, 40, 25, {{1, 1, "ab", 0x07}}, 3, 1},
      {"=1l selects the mode too", 3, ESC "[=1l", 1, 40, 25, {}, 1, 1},
      {"only the first parameter counts", 3, "ab" ESC "[=7;1h", 3, 80, 25,
       {{1, 1, "ab", 0x07}}, 3, 1},
      {"first parameter a mode", 3, "ab" ESC "[=1;7h", 1, 40, 25, {{1, 1, "  ", 0x07}}, 1, 1},
      {"wrap setting survives a mode change", 3, ESC "[=7l" ESC "[=1h" ESC "[1;40HXY", 1, 40,
       25, {{40, 1, "Y", 0x07}}, 40, 1},
      {"u after a narrower mode stays on screen", 3, ESC "[5;70H" ESC "[s" ESC "[=1h" ESC "[u",
       1, 40, 25, {}, 40, 5},
  };
  for (const ModeCase& c : kModeCases) {
    Term r(c.mode);
    r.write(c.input);
    // The screen's own mode and size are compared first, since the cells below are looked up in
    // the geometry it has now.
    EXPECT_EQ(r.s.mode, c.want_mode) << c.name;
    EXPECT_EQ(r.s.cols, c.want_cols) << c.name;
    EXPECT_EQ(r.s.rows, c.want_rows) << c.name;
    for (const Cells& cells : c.cells) expect_cells(r.s, cells, c.name);
    EXPECT_EQ(r.s.cursor_x, c.cursor_x) << c.name;
    EXPECT_EQ(r.s.cursor_y, c.cursor_y) << c.name;
  }
}

// Cursor and cells belong to the Screen, but the interpreter draws with the attribute in its own
// state. The screen's attribute must neither colour the X nor be changed by the write.
TEST(AnsiSys, SharesTheCursorButKeepsItsOwnColours) {
  Term r(3);
  r.s.cursor_x = 10;  // as gotoxy would leave it
  r.s.cursor_y = 3;
  r.s.attribute = 0x1F;  // the console's colours are not the interpreter's
  r.write("X");
  expect_cells(r.s, {10, 3, "X", 0x07}, "shared cursor");
  EXPECT_EQ(r.s.cursor_x, 11);
  EXPECT_EQ(r.s.attribute, 0x1F);
}

TEST(AnsiSys, ResetForgetsColoursWrapSavedPositionAndPartialSequence) {
  Term r(3);
  // The last sequence is left open on purpose: without the reset, the "m" that comes next would
  // finish it as a colour change and draw nothing.
  r.write(ESC "[1;44m" ESC "[=7l" ESC "[5;5H" ESC "[s" ESC "[1;2");
  // Only the interpreter is reset. The screen keeps its cursor at 5,5, which is why the "m" is
  // expected there.
  ansi_sys_reset(r.a);
  r.write("m" ESC "[u" ESC "[1;80HXY");
  // "m" drawn (not a final), u went home, wrap on again, colours 0x07.
  expect_cells(r.s, {5, 5, "m", 0x07}, "reset");
  // With wrap still off, the Y would have replaced this X in column 80 and left row 2 empty.
  expect_cells(r.s, {80, 1, "X", 0x07}, "reset");
  expect_cells(r.s, {1, 2, "Y", 0x07}, "reset");
  // The Y in column 1 of row 2 moves the cursor on to column 2.
  EXPECT_EQ(r.s.cursor_x, 2);
  EXPECT_EQ(r.s.cursor_y, 2);
}

}  // namespace
