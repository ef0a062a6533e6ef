// A character of typed text is text: one whose code page 437 code is a control code (♪ is
// 13, ← is 27, ◘ is 8) gives '?', never Enter, Esc or Backspace, while the control bytes
// themselves stay keys. One table, through the terminal decoder, the redirected-input
// decoder, and read_line on the keys of each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "conio.h"
#include "headless_backend.h"
#include "key_decoder.h"
#include "redirected_key_decoder.h"
#include "stream_backend.h"

using namespace console;

namespace {

struct Case {
  const char* name;
  std::string bytes;  // typed, or one line of redirected input
  std::string keys;   // [code] per key, from both decoders
  std::string line;   // what read_line makes of those keys and an Enter
  // Where redirected input reads otherwise (a line that is not UTF-8 is code page 437).
  const char* redirected_keys = nullptr;
  const char* redirected_line = nullptr;
};

const Case kCases[] = {
    {"♪ is no Enter", "Rob♪in", "[82][111][98][63][105][110]", "Rob?in"},
    {"← is no Esc", "ab←c", "[97][98][63][99]", "ab?c"},
    {"◘ is no Backspace", "ab◘c", "[97][98][63][99]", "ab?c"},
    {"☺ ♥ • § ¶ → ↑ are kept as '?'", "☺♥•§¶→↑", "[63][63][63][63][63][63][63]", "???????"},
    {"⌂ keeps its 127", "a⌂", "[97][127]", "a\x7f"},
    {"glyphs from 128 up are as ever", "é░", "[130][176]", "\x82\xb0"},
    {"a CR byte is Enter", "ab\rcd", "[97][98][13][99][100]", "ab"},
    {"a BS byte is Backspace", "abc\bd", "[97][98][99][8][100]", "abd"},
    {"an Esc byte clears the line", "wrong\x1b", "[119][114][111][110][103][27]", ""},
    {"Tab and Ctrl+letters are keys, not text", "a\tb\x01", "[97][9][98][1]", "ab"},
    {"a Latin-1 byte", "caf\xe9", "[99][97][102][63]", "caf?", "[99][97][102][233]", "caf\xe9"},
};

std::string show(const KeyEvent& k) {
  return k.ascii ? "[" + std::to_string(k.ascii) + "]" : "[0," + std::to_string(k.scan) + "]";
}

// The terminal decoder's keys for bytes typed at once, the Escape timeout then passed.
std::vector<KeyEvent> typed_keys(const std::string& bytes) {
  KeyDecoder d;
  d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
  d.tick(kDefaultEscapeTimeoutUs);
  std::vector<KeyEvent> keys;
  for (KeyEvent k; d.next(k);) keys.push_back(k);
  return keys;
}

std::string redirected_keys(const std::string& bytes) {
  RedirectedKeyDecoder d;
  d.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  d.end();
  std::string got;
  for (KeyEvent k; d.next(k);) got += show(k);
  return got;
}

// read_line over the typed keys and an Enter.
std::string line_typed(const std::string& bytes) {
  KeyScript script;
  for (const KeyEvent& k : typed_keys(bytes)) k.ascii ? script.key(k.ascii) : script.ext(k.scan);
  console_open_headless(script.key(13));
  return read_line(99);
}

// read_line over the bytes and an LF as redirected input, through a pipe.
std::string line_redirected(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const std::string input = bytes + "\n";
  if (write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return "short";
  close(fds[1]);
  console_open_with(make_stream_backend(fds[0]));
  std::string line = read_line(99);
  console_open_headless();
  close(fds[0]);
  return line;
}

TEST(TypedTextKeys, ACharacterIsNeverAControlKey) {
  for (const Case& c : kCases) {
    std::string typed;
    for (const KeyEvent& k : typed_keys(c.bytes)) typed += show(k);
    EXPECT_EQ(typed, c.keys) << c.name;
    EXPECT_EQ(line_typed(c.bytes), c.line) << c.name;
    EXPECT_EQ(redirected_keys(c.bytes), c.redirected_keys ? c.redirected_keys : c.keys) << c.name;
    EXPECT_EQ(line_redirected(c.bytes), c.redirected_line ? c.redirected_line : c.line) << c.name;
  }
}

}  // namespace
