// The terminal as its terminfo entry describes it: the colour depth TERM and COLORTERM
// give, the alternate screen and cursor sequences sent, and the entry's key strings
// through the decoder. On the system's entries (ncurses-base and ncurses-term).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder.h"
#include "presenter.h"
#include "terminal_capability.h"

using namespace console;

namespace {

// The entries the tables use; scripts/install_deps installs them.
bool have_entries() {
#ifndef AM_HAVE_TERMINFO
  return false;
#else
  for (const char* t : {"vt100", "xterm-mono", "screen", "xterm-256color", "xterm-direct", "linux",
                        "ansi", "cons25", "sun", "tmux-256color", "adm3a"})
    if (!terminal_caps_for(t, nullptr).known) {
      ADD_FAILURE() << "terminfo has no entry " << t << " (ncurses-term not installed?)";
      return false;
    }
  return true;
#endif
}

// What the presenter sends for one screen: yellow on blue 'A' at 1,1, black on light grey
// 'B' at 2,1, the cursor at 3,1 as a block (`block`) or the usual underline.
std::string first_frame(const TerminalCaps& caps, bool block) {
  Screen s;
  screen_set_mode(s, 3);
  s.video[0] = 'A', s.video[1] = 0x1E;
  s.video[2] = 'B', s.video[3] = 0x70;
  s.cursor_x = 3, s.cursor_y = 1;
  s.cursor_start = block ? 0 : 6;
  s.cursor_end = 7;
  Presenter p(caps, false);
  p.resize(80, 25);
  std::string out;
  p.present(s, 0, out);
  return out;
}

bool has(const std::string& bytes, const std::string& part) {
  return bytes.find(part) != std::string::npos;
}

struct DepthCase {
  const char* term;
  const char* colorterm;
  ColourDepth depth;
  const char* cells;     // the SGR before 'A' and 'B', as sent
  const char* alt;       // what the enter bytes start with: the entry's smcup ("" none)
  const char* block;     // what shows a block cursor ("" nothing)
};

TEST(TerminalCapability, DepthAndSequencesFromTheEntry) {
  if (!have_entries()) GTEST_SKIP() << "built without terminfo";
  const DepthCase cases[] = {
      // No colours: bold for a bright foreground, reverse for the light grey background.
      {"vt100", "truecolor", ColourDepth::mono, "\x1b[1mA\x1b[0;7mB", "", ""},
      {"xterm-mono", "truecolor", ColourDepth::mono, "\x1b[1mA\x1b[0;7mB", "\x1b" "7\x1b[?47h", ""},
      {"sun", nullptr, ColourDepth::mono, "A\x1b[7mB", "", ""},  // reverse, no bold
      // 8 colours whatever COLORTERM says: bright foregrounds bold.
      {"screen", "truecolor", ColourDepth::c8, "\x1b[1;33;44mA\x1b[0;30;47mB", "\x1b[?1049h",
       "\x1b[34l"},  // cvvis: no Ss
      {"xterm", "24bit", ColourDepth::c8, "\x1b[1;33;44mA\x1b[0;30;47mB", "\x1b[?1049h",
       "\x1b[?12l\x1b[?25h\x1b[1 q"},
      {"linux", "truecolor", ColourDepth::c8, "\x1b[1;33;44mA\x1b[0;30;47mB", "",
       "\x1b[?25h\x1b[?8c"},  // cvvis: the console's block cursor
      {"ansi", nullptr, ColourDepth::c8, "\x1b[1;33;44mA\x1b[0;30;47mB", "", ""},
      {"cons25", nullptr, ColourDepth::c8, "\x1b[1;33;44mA\x1b[0;30;47mB", "", "\x1b[=1C"},
      // 256 colours: 24-bit only with COLORTERM.
      {"xterm-256color", nullptr, ColourDepth::c256, "\x1b[38;5;227;48;5;19mA\x1b[38;5;16;48;5;248mB",
       "\x1b[?1049h", "\x1b[1 q"},
      {"xterm-256color", "truecolor", ColourDepth::truecolor,
       "\x1b[38;2;255;255;85;48;2;0;0;170mA\x1b[38;2;0;0;0;48;2;170;170;170mB", "\x1b[?1049h",
       "\x1b[1 q"},
      {"tmux-256color", "truecolor", ColourDepth::truecolor, "\x1b[38;2;255;255;85;48;2;0;0;170mA",
       "\x1b[?1049h", "\x1b[34h\x1b[?25h\x1b[1 q"},
      {"tmux-256color", "yes", ColourDepth::c256, "\x1b[38;5;227;48;5;19mA", "\x1b[?1049h", "\x1b[1 q"},
      // Direct colour from the entry alone.
      {"xterm-direct", nullptr, ColourDepth::truecolor, "\x1b[38;2;255;255;85;48;2;0;0;170mA",
       "\x1b[?1049h", "\x1b[1 q"},
      // Not in terminfo: the built-in guess and sequences.
      {"am-no-such-terminal", "truecolor", ColourDepth::truecolor, "\x1b[38;2;255;255;85;48;2;0;0;170mA",
       "\x1b[?1049h", "\x1b[?25h\x1b[1 q"},
      {"am-no-such-terminal", nullptr, ColourDepth::c16, "\x1b[93;44mA\x1b[30;47mB", "\x1b[?1049h",
       "\x1b[?25h\x1b[1 q"},
  };
  for (const DepthCase& c : cases) {
    const std::string what = std::string(c.term) + " COLORTERM=" + (c.colorterm ? c.colorterm : "-");
    const TerminalCaps caps = terminal_caps_for(c.term, c.colorterm);
    EXPECT_EQ(colour_depth_name(caps.colour.depth), std::string(colour_depth_name(c.depth))) << what;
    const std::string block = first_frame(caps, true), underline = first_frame(caps, false);
    EXPECT_TRUE(has(block, c.cells)) << what << ": " << testing::PrintToString(block);
    const std::string enter = terminal_enter_bytes(caps), leave = terminal_leave_bytes(caps);
    EXPECT_EQ(enter.rfind(c.alt, 0), 0u) << what << ": " << testing::PrintToString(enter);
    EXPECT_EQ(has(enter, "\x1b[?1049h") || has(enter, "\x1b[?47h"), *c.alt != '\0') << what;
    EXPECT_EQ(has(leave, "\x1b[?1049l") || has(leave, "\x1b[?47l"), *c.alt != '\0') << what;
    if (*c.block) {
      EXPECT_TRUE(has(block, c.block)) << what << ": " << testing::PrintToString(block);
    }
    // A shape sequence goes out only where the entry has one.
    EXPECT_EQ(has(block, " q") || has(underline, " q"), has(std::string(c.block), " q")) << what;
    // The usual underline is the entry's normal cursor, never its very visible one.
    if (!caps.cursor.very_visible.empty()) {
      EXPECT_FALSE(has(underline, caps.cursor.very_visible)) << what;
    }
  }
}

// kitty draws 24-bit colour: its own entry (kitty-terminfo, where installed) says so with
// 256 colours and the Tc flag; without the entry its name does.
TEST(TerminalCapability, KittyIsTrueColourWithItsEntryOrWithout) {
  EXPECT_EQ(terminal_caps_for("xterm-kitty", nullptr).colour.depth, ColourDepth::truecolor);
}

// A hidden cursor is hidden where the entry says how, and nothing is sent where it cannot.
TEST(TerminalCapability, HiddenCursor) {
  if (!have_entries()) GTEST_SKIP() << "built without terminfo";
  const struct {
    const char* term;
    const char* hide;
  } cases[] = {{"xterm-256color", "\x1b[?25l"}, {"linux", "\x1b[?25l\x1b[?1c"}, {"vt100", ""}};
  for (const auto& c : cases) {
    Screen s;
    screen_set_mode(s, 3);
    s.cursor_start = kCursorHidden;
    Presenter p(terminal_caps_for(c.term, nullptr), false);
    p.resize(80, 25);
    std::string out;
    p.present(s, 0, out);
    EXPECT_FALSE(has(out, "\x1b[?25h")) << c.term;
    if (*c.hide) {
      EXPECT_TRUE(has(out, c.hide)) << c.term << ": " << testing::PrintToString(out);
    } else {
      EXPECT_FALSE(has(out, "\x1b[?25l")) << c.term;
    }
  }
}

// The way back undoes the way in: keypad mode, the cursor's shape and the screen.
TEST(TerminalCapability, LeaveUndoesEnter) {
  if (!have_entries()) GTEST_SKIP() << "built without terminfo";
  const struct {
    const char* term;
    const char* enter;
    const char* leave;
  } cases[] = {
      {"xterm-256color", "\x1b[?1049h\x1b[22;0;0t\x1b[?1h\x1b=\x1b[?7l",
       "\x1b[?12l\x1b[?25h\x1b[2 q\x1b[0m\x1b[r\x1b[?7h\x1b[?1l\x1b>\x1b[?1049l\x1b[23;0;0t"},
      {"linux", "\x1b[?7l", "\x1b[?25h\x1b[?0c\x1b[0m\x1b[r\x1b[?7h"},
      {"am-no-such-terminal", "\x1b[?1049h\x1b[?7l", "\x1b[?25h\x1b[0 q\x1b[0m\x1b[r\x1b[?7h\x1b[?1049l"},
  };
  for (const auto& c : cases) {
    const TerminalCaps caps = terminal_caps_for(c.term, nullptr);
    EXPECT_EQ(terminal_enter_bytes(caps), c.enter) << c.term;
    EXPECT_EQ(terminal_leave_bytes(caps), c.leave) << c.term;
  }
}

// Keys the built-in table lacks or reads otherwise, through the decoder with the entry's
// key strings.
TEST(TerminalCapability, EntryKeysThroughTheDecoder) {
  if (!have_entries()) GTEST_SKIP() << "built without terminfo";
  const struct {
    const char* term;
    std::string bytes;
    std::vector<KeyEvent> keys;
  } cases[] = {
      {"cons25", "\x1b[M", {{0, scan::kF1}}},
      {"cons25", "\x1b[P", {{0, scan::kF4}}},  // the built-in table says F1: the entry wins
      {"cons25", "\x1b[X\x1b[I\x1b[G", {{0, scan::kF12}, {0, scan::kPgUp}, {0, scan::kPgDn}}},
      {"cons25", "\x1b\x1b[M", {{0, scan::kAltF1}}},
      {"cons25", "\x1b[A\x1bOA", {{0, scan::kUp}, {0, scan::kUp}}},  // both forms, as before
      {"ansi", "\x1b[L", {{0, scan::kIns}}},
      {"sun", "\x1b[224z\x1b[235z", {{0, scan::kF1}, {0, scan::kF12}}},
      {"sun", "\x1b[214z\x1b[220z\x1b[216z\x1b[222z\x1b[247z",
       {{0, scan::kHome}, {0, scan::kEnd}, {0, scan::kPgUp}, {0, scan::kPgDn}, {0, scan::kIns}}},
      {"sun", "\x7f\x08", {{8, 0}, {8, 0}}},  // kdch1=^?: one byte stays Backspace
      {"adm3a", "\n\x0b\x08", {{13, 0}, {11, 0}, {8, 0}}},  // ^J ^K ^H stay control keys
      {"xterm-256color", "\x1bOP\x1b[1;5P\x1b[3~", {{0, scan::kF1}, {0, 94}, {0, scan::kDel}}},
  };
  for (const auto& c : cases) {
    KeyDecoder d(kDefaultEscapeTimeoutUs, terminal_caps_for(c.term, nullptr).keys);
    d.feed(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), 0);
    d.tick(1000000);
    std::vector<KeyEvent> got;
    KeyEvent k;
    while (d.next(k)) got.push_back(k);
    ASSERT_EQ(got.size(), c.keys.size()) << c.term << " " << testing::PrintToString(c.bytes);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].ascii, c.keys[i].ascii) << c.term << " key " << i;
      EXPECT_EQ(got[i].scan, c.keys[i].scan) << c.term << " key " << i;
    }
  }
}

// A key string that comes in pieces waits for the rest; one that never ends is dropped
// after the Escape timeout, and what follows still decodes.
TEST(TerminalCapability, EntryKeyInPieces) {
  const TerminalKeyTable keys = {{"\x1b[224z", scan::kF1}};
  KeyDecoder d(kDefaultEscapeTimeoutUs, keys);
  KeyEvent k;
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[22"), 4, 0);
  d.tick(1000);
  EXPECT_FALSE(d.next(k));
  d.feed(reinterpret_cast<const uint8_t*>("4z"), 2, 2000);
  ASSERT_TRUE(d.next(k));
  EXPECT_EQ(k.scan, scan::kF1);
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[22"), 4, 3000);
  d.tick(3000 + kDefaultEscapeTimeoutUs);
  ASSERT_TRUE(d.next(k));
  EXPECT_TRUE(is_keyless(k));
  d.feed(reinterpret_cast<const uint8_t*>("\x1b[A"), 3, 100000);
  ASSERT_TRUE(d.next(k));
  EXPECT_EQ(k.scan, scan::kUp);
}

}  // namespace
