/*
 * Plays raw terminal bytes at made-up times into a KeyDecoder and compares the key events that
 * come out with expected lists. Most tests are tables: check makes a decoder for each case, run
 * plays its steps and collects the events, and show turns both lists into text. Time is only the
 * number passed with each step, so nothing sleeps and the results don't depend on the machine's
 * speed. The tests at the end call the decoder directly for its deadline and its break flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder.h"
#include "redirected_key_decoder.h"

using namespace console;

namespace {

// One step of a case: bytes arriving at a time, or (no bytes) a look at the input at that
// time that found nothing more.
struct Step {
  // Empty selects tick instead of feed, so a case cannot express a read of zero bytes.
  std::string bytes;
  // Microseconds, never going backwards within a case.
  int64_t at_us;
};

// The keys are those of all the steps joined in order, not a list for each step.
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<KeyEvent> keys;
};

// An extended key has ascii 0 and is told apart by its scan code alone.
KeyEvent ext(uint8_t scan) { return {0, scan}; }
const KeyEvent keyless = kKeylessEvent;
KeyEvent asc(uint8_t ascii) { return {ascii, 0}; }

// Takes the decoder by reference, so the caller can still ask it about state that is not a key,
// such as a pending break.
std::vector<KeyEvent> run(KeyDecoder& d, const std::vector<Step>& steps) {
  std::vector<KeyEvent> got;
  for (const Step& s : steps) {
    if (s.bytes.empty())
      d.tick(s.at_us);
    else
      d.feed(reinterpret_cast<const uint8_t*>(s.bytes.data()), s.bytes.size(), s.at_us);
    // One step can yield several events or none, so the queue is drained before time moves on.
    KeyEvent k;
    while (d.next(k)) got.push_back(k);
  }
  return got;
}

std::string show(const std::vector<KeyEvent>& keys) {
  std::string s;
  // Keyless is tested first, so it never prints as numbers. A key with an ascii value prints only
  // that, so its scan code takes no part in the comparison: Escape is [27], Up is [0,72].
  for (const KeyEvent& k : keys)
    s += is_keyless(k) ? "[-]"
         : k.ascii     ? "[" + std::to_string(k.ascii) + "]"
                       : "[0," + std::to_string(k.scan) + "]";
  return s;
}

void check(const std::vector<Case>& cases, int64_t timeout_us = kDefaultEscapeTimeoutUs) {
  for (const Case& c : cases) {
    // A new decoder for each case keeps an unfinished sequence from leaking into the next one.
    KeyDecoder d(timeout_us);
    EXPECT_EQ(show(run(d, c.steps)), show(c.keys)) << c.name;
  }
}

}  // namespace

// Each sequence arrives whole; no timeout needed to decide it.
TEST(KeyDecoder, Sequences) {
  // Every case is one read with no tick, so the bytes alone must settle it. In "\x1b[17;5~" 17 is
  // F6 and 5 means Ctrl, giving 99; modifier 7 is Alt and Ctrl together, and Alt wins. Literals
  // such as "\x1b" "a" are split because a hex escape would swallow the following hex digit, and
  // Ctrl+@ needs the counted constructor because a literal would end at its NUL.
  check({
      {"CSI up", {{"\x1b[A", 0}}, {ext(72)}},
      {"SS3 up", {{"\x1bOA", 0}}, {ext(72)}},
      {"CSI down right left", {{"\x1b[B\x1b[C\x1b[D", 0}}, {ext(80), ext(77), ext(75)}},
      {"CSI home end", {{"\x1b[H\x1b[F", 0}}, {ext(71), ext(79)}},
      {"SS3 home end", {{"\x1bOH\x1bOF", 0}}, {ext(71), ext(79)}},
      {"tilde home end", {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", 0}}, {ext(71), ext(79), ext(71), ext(79)}},
      {"pgup pgdn ins del", {{"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", 0}}, {ext(73), ext(81), ext(82), ext(83)}},
      {"SS3 F1-F4", {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}}, {ext(59), ext(60), ext(61), ext(62)}},
      {"tilde F1 F5 F6 F9 F10", {{"\x1b[11~\x1b[15~\x1b[17~\x1b[20~\x1b[21~", 0}},
       {ext(59), ext(63), ext(64), ext(67), ext(68)}},
      {"F11 F12", {{"\x1b[23~\x1b[24~", 0}}, {ext(133), ext(134)}},
      {"Linux console F1-F5", {{"\x1b[[A\x1b[[B\x1b[[E", 0}}, {ext(59), ext(60), ext(63)}},
      {"Ctrl+F1 xterm", {{"\x1b[1;5P", 0}}, {ext(94)}},
      {"Ctrl+F6", {{"\x1b[17;5~", 0}}, {ext(99)}},
      {"Shift+F1 Alt+F1", {{"\x1b[1;2P\x1b[1;3P", 0}}, {ext(84), ext(104)}},
      {"Shift+F10 Ctrl+F10 Alt+F10", {{"\x1b[21;2~\x1b[21;5~\x1b[21;3~", 0}}, {ext(93), ext(103), ext(113)}},
      {"modified F11 F12", {{"\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~", 0}},
       {ext(135), ext(136), ext(137), ext(138), ext(139), ext(140)}},
      {"Alt wins over Ctrl", {{"\x1b[1;7P", 0}}, {ext(104)}},
      {"old xterm SS3 modifier", {{"\x1bO5P", 0}}, {ext(94)}},
      {"rxvt Ctrl+F6 and Shift+F3 Shift+F10", {{"\x1b[17^\x1b[25~\x1b[34~", 0}}, {ext(99), ext(86), ext(93)}},
      {"Ctrl+arrows", {{"\x1b[1;5D\x1b[1;5C\x1bOd", 0}}, {ext(115), ext(116), ext(115)}},
      {"Alt+Up rxvt", {{"\x1b\x1b[A", 0}}, {ext(152)}},
      {"Shift+Tab", {{"\x1b[Z", 0}}, {ext(15)}},
      {"Alt+X Alt+x Alt+backslash", {{"\x1bX\x1bx\x1b\\", 0}}, {ext(45), ext(45), ext(43)}},
      {"Alt+letters and digits", {{"\x1bq\x1b" "a\x1bm\x1b" "1\x1b" "0", 0}},
       {ext(16), ext(30), ext(50), ext(120), ext(129)}},
      {"Alt+Enter Alt+Backspace", {{"\x1b\r\x1b\x7f", 0}}, {ext(28), ext(14)}},
      {"controls", {{"\x7f\x08\r\n\t\x1a", 0}}, {asc(8), asc(8), asc(13), asc(13), asc(9), asc(26)}},
      {"Ctrl+@", {{std::string(1, '\0'), 0}}, {ext(3)}},
      {"UTF-8 text", {{"a\xc3\xa9\xe2\x96\x91\xe2\x8c\x82", 0}}, {asc('a'), asc(0x82), asc(0xB0), asc(0x7F)}},
      {"no code page glyph: '?'", {{"\xe2\x82\xac" "b\xf0\x9f\x98\x80", 0}}, {asc('?'), asc('b'), asc('?')}},
      {"Alt with no code page glyph", {{"\x1b\xe2\x82\xac", 0}}, {asc('?')}},
      {"broken UTF-8: '?'", {{"\xc3" "c\xa9" "d\xe2\x99" "e", 0}},
       {asc('?'), asc('c'), asc('?'), asc('d'), asc('?'), asc('e')}},
      {"surrogate and overlong are not UTF-8", {{"\xed\xa0\x80\xe0\x80\xaf", 0}},
       {asc('?'), asc('?'), asc('?'), asc('?'), asc('?'), asc('?')}},
      {"unknown CSI: keyless", {{"\x1b[99~\x1b[>1;2c\x1b[I\x1b[5;7;8;9;1;2;3;4;5;6t" "e", 0}},
       {keyless, keyless, keyless, keyless, asc('e')}},
      {"unknown SS3: keyless", {{"\x1bOz" "f", 0}}, {keyless, asc('f')}},
      {"control cuts a sequence", {{"\x1b[1\x1b[B", 0}}, {keyless, ext(80)}},
  });
}

// What the Escape timeout decides, and what it must not.
TEST(KeyDecoder, TimingAndSplitReads) {
  // The timeout runs from the last byte, not the first: with "[" at 20000, a look at 40000 leaves
  // the arrow whole. When it does run out, ESC [ becomes Alt+[ (26) and a later A is plain text,
  // while a sequence already holding parameters becomes one keyless event. 0xE9 announces two more
  // bytes, so it waits, but a following '!' settles it at once.
  check({
      {"lone Esc", {{"\x1b", 0}, {"", 24999}, {"", 25000}}, {asc(27)}},
      {"Esc, then x after the timeout", {{"\x1b", 0}, {"", 30000}, {"x", 31000}}, {asc(27), asc('x')}},
      {"Alt+x", {{"\x1bx", 0}}, {ext(45)}},
      {"Esc and x split in time", {{"\x1b", 0}, {"", 20000}, {"x", 24000}}, {ext(45)}},
      {"arrow split three ways", {{"\x1b", 0}, {"[", 20000}, {"", 40000}, {"A", 44000}}, {ext(72)}},
      {"arrow split, timeout passed in between",
       {{"\x1b[", 0}, {"", 26000}, {"A", 27000}}, {ext(26), asc('A')}},
      {"ESC O alone is Alt+O", {{"\x1bO", 0}, {"", 25000}}, {ext(24)}},
      {"two lone Escs", {{"\x1b\x1b", 0}, {"", 25000}}, {asc(27), asc(27)}},
      {"Esc then Alt+x", {{"\x1b\x1bx", 0}}, {asc(27), ext(45)}},
      {"incomplete CSI keyless at timeout", {{"\x1b[1;", 0}, {"", 25000}, {"b", 26000}}, {keyless, asc('b')}},
      {"UTF-8 split across reads", {{"\xc3", 0}, {"\xa9", 1000}}, {asc(0x82)}},
      // A Latin-1 terminal's é (0xE9) looks like the start of a three-byte character.
      {"Latin-1 byte, then ASCII: '?' at once", {{"f\xe9!", 0}}, {asc('f'), asc('?'), asc('!')}},
      {"lone Latin-1 byte: '?' at the timeout", {{"\xe9", 0}, {"", 24999}, {"", 25000}}, {asc('?')}},
      {"a character cut short: one '?'", {{"\xe2\x99", 0}, {"", 25000}, {"x", 26000}},
       {asc('?'), asc('x')}},
      {"Alt+Latin-1 byte: '?'", {{"\x1b\xe9", 0}, {"", 25000}, {"\x1b\xe9" "a", 30000}},
       {asc('?'), asc('?'), asc('a')}},
      {"Esc, then a Latin-1 byte", {{"\x1b", 0}, {"", 25000}, {"\xe9", 26000}, {"", 51000}},
       {asc(27), asc('?')}},
      {"F6 split across reads", {{"\x1b[1", 0}, {"7;5", 3000}, {"~", 6000}}, {ext(99)}},
      {"Linux F1 split", {{"\x1b[", 0}, {"[", 1000}, {"A", 2000}}, {ext(59)}},
      {"a look in time does not split", {{"\x1b[", 0}, {"", 10000}, {"6~", 11000}}, {ext(81)}},
  });
}

// The terminal's answers to the console's questions, come after their wait was over: no key
// and no keyboard event, however they are split, while the keys that look like their
// starts stay keys.
TEST(KeyDecoder, LateTerminalAnswersAreSwallowed) {
  // An empty list means not even a keyless event. Swallowing depends on the whole shape:
  // 4;400;720t vanishes, while 4;1t with one size stays keyless and 4;5~ is Ctrl+End (117). ESC _
  // may also be Alt+_, so when no answer follows, the bytes held back are replayed as keys.
  check({
      {"kitty OK between keys", {{"a\x1b_Gi=31;OK\x1b\\b", 0}}, {asc('a'), asc('b')}},
      {"kitty error", {{"\x1b_Gi=31;ENOENT:no such image\x1b\\", 0}}, {}},
      {"device attributes", {{"\x1b[?62;4;22c\x1b[?1;2c\x1b[?c", 0}}, {}},
      {"window reports", {{"\x1b[4;400;720t\x1b[6;16;9t\x1b[8;25;80t" "x", 0}}, {asc('x')}},
      {"all of them byte by byte",
       {{"\x1b", 0}, {"_", 1000}, {"G", 2000}, {"i=31;OK\x1b", 3000}, {"\\", 4000},
        {"\x1b[", 5000}, {"?", 6000}, {"6", 7000}, {"2c", 8000}, {"\x1b[4", 9000},
        {";", 10000}, {"400;720", 11000}, {"t", 12000}, {"", 40000}},
       {}},
      {"Alt+_ alone", {{"\x1b_", 0}, {"", 24999}, {"", 25000}}, {ext(130)}},
      {"Alt+_ then keys in one read", {{"\x1b_x\r", 0}}, {ext(130), asc('x'), asc(13)}},
      {"Alt+_ twice", {{"\x1b_\x1b_", 0}, {"", 25000}}, {ext(130), ext(130)}},
      {"Alt+_ and text that stops", {{"\x1b_Go", 0}, {"", 25000}}, {ext(130), asc('G'), asc('o')}},
      {"a paste longer than any answer",
       {{"\x1b_" + std::string(300, 'z') + "\x1b\\", 0}},
       [] {
         std::vector<KeyEvent> k{ext(130)};
         k.insert(k.end(), 300, asc('z'));
         k.push_back(ext(43));
         return k;
       }()},
      {"keys that start like a report", {{"\x1b[4;5~\x1b[6;3~\x1b[4~\x1b[8~", 0}},
       {ext(117), ext(161), ext(79), ext(79)}},
      {"other reports stay keyless", {{"\x1b[5;1;2t\x1b[4;1t\x1b[>0;95;0c", 0}}, {keyless, keyless, keyless}},
  });
}

TEST(KeyDecoder, EscDelay) {
  // Null, empty, non-numeric and negative text all fall back to the default.
  EXPECT_EQ(escape_timeout_for(nullptr), kDefaultEscapeTimeoutUs);
  EXPECT_EQ(escape_timeout_for(""), kDefaultEscapeTimeoutUs);
  EXPECT_EQ(escape_timeout_for("abc"), kDefaultEscapeTimeoutUs);
  EXPECT_EQ(escape_timeout_for("-5"), kDefaultEscapeTimeoutUs);
  // The text is in milliseconds, the result in microseconds.
  EXPECT_EQ(escape_timeout_for("100"), 100000);
  // Zero is a valid setting, not a missing one.
  EXPECT_EQ(escape_timeout_for("0"), 0);
  // At the default timeout the look at 99999 would already have made this a lone Esc followed by
  // plain text.
  check({{"100 ms: not yet", {{"\x1b", 0}, {"", 99999}, {"[B", 99999}}, {ext(80)}},
         {"100 ms: lone Esc", {{"\x1b", 0}, {"", 100000}}, {asc(27)}}},
        escape_timeout_for("100"));
  // A look exactly at the deadline counts as past it, so with no timeout a look at the byte's own
  // time is enough.
  check({{"0 ms: Esc at the first look", {{"\x1b", 0}, {"", 0}}, {asc(27)}}}, escape_timeout_for("0"));
}

TEST(KeyDecoder, DeadlineFollowsTheLastByte) {
  KeyDecoder d;
  // INT64_MAX means nothing is pending, so there is no time at which a tick is needed.
  EXPECT_EQ(d.deadline_us(), INT64_MAX);
  d.feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, 1000);
  EXPECT_EQ(d.deadline_us(), 1000 + kDefaultEscapeTimeoutUs);
  d.feed(reinterpret_cast<const uint8_t*>("["), 1, 5000);
  // Counted from the second byte at 5000; the first byte's deadline no longer applies.
  EXPECT_EQ(d.deadline_us(), 5000 + kDefaultEscapeTimeoutUs);
  d.feed(reinterpret_cast<const uint8_t*>("A"), 1, 6000);
  // The finished key has not been read yet, so an event waiting in the queue sets no deadline.
  EXPECT_EQ(d.deadline_us(), INT64_MAX);
}

TEST(KeyDecoder, CtrlCIsABreakNotAKey) {
  KeyDecoder d;
  // Byte 3 leaves no event behind, and the keys on both sides of it survive.
  EXPECT_EQ(show(run(d, {{"a\x03" "b", 0}})), "[97][98]");
  EXPECT_TRUE(d.take_break());
  // Taking the break clears it, so one Ctrl+C is reported once.
  EXPECT_FALSE(d.take_break());
}

