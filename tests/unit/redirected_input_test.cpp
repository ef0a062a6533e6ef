// Redirected standard input to keys: one table, run on the decoder (fed whole and byte by
// byte) and on the backend of a run without a terminal (the same bytes through a pipe, read
// with getch). The terminal backend's reading of redirected input is the e2e test
// am_proj_input.sh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "conio.h"
#include "console_state.h"
#include "headless_backend.h"
#include "redirected_key_decoder.h"
#include "stream_backend.h"

using namespace console;

namespace {

struct Case {
  const char* name;
  std::vector<std::string> chunks;  // the input, in the pieces the decoder is fed
  std::string keys;                 // [code] per key; [0,scan] for an extended key
};

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kShade = "\xe2\x96\x91";  // U+2591, code page 437 byte 176
const std::string kEAcute = "\xc3\xa9";     // U+00E9, byte 130

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"LF and CR LF are one Enter each", {"ab\r\nc\nd\r\r"}, "[97][98][13][99][13][100][13][13]"},
      {"CR LF split across reads", {"a\r", "\nb"}, "[97][13][98]"},
      {"escape sequences are bytes", {"\x1b[A"}, "[27][91][65]"},
      {"NUL is Ctrl+@", {std::string("a\0b", 3)}, "[97][0,3][98]"},
      {"Ctrl+C is a byte", {"\x03"}, "[3]"},
      {"UTF-8 maps to code page 437", {"\xc3\xa9\xe2\x96", "\x91"}, "[130][176]"},
      {"box in UTF-8", {"[\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97]\n"}, "[91][201][205][187][93][13]"},
      {"box in code page 437", {"[\xc9\xcd\xbb]\n"}, "[91][201][205][187][93][13]"},
      {"no glyph: '?', never dropped", {"\xe2\x82\xac" "z\xf0\x9f\x98\x80\n"}, "[63][122][63][13]"},
      {"a line not UTF-8 throughout is all bytes", {"\xc3\xa9\x82\n"}, "[195][169][130][13]"},
      {"surrogates are not UTF-8", {"\xed\xa0\x80\n"}, "[237][160][128][13]"},
      {"each line decided on its own", {"\x82\n\xc3\xa9\r\n\x82\r\xc3\xa9"}, "[130][13][130][13][130][13][130]"},
      {"unfinished UTF-8 at the end", {"\xc3"}, "[195]"},
      {"ASCII before the first high byte goes out as it is", {"ab\xc3\xa9\xff\n"},
       "[97][98][195][169][255][13]"},
      // A line longer than a piece: decided piece by piece, a character cut at the piece's
      // end carried to the next.
      {"long UTF-8 line, characters cut between pieces", {repeat(kShade, 3000) + "\n"},
       repeat("[176]", 3000) + "[13]"},
      {"long line, not UTF-8 after its first piece", {repeat(kEAcute, 3000) + "\x82\n"},
       repeat("[130]", kRedirectedChunk / 2) + repeat("[195][169]", 3000 - kRedirectedChunk / 2) +
           "[130][13]"},
  };
  return table;
}

std::string show(const KeyEvent& k) {
  return k.ascii ? "[" + std::to_string(k.ascii) + "]" : "[0," + std::to_string(k.scan) + "]";
}

std::string decode(const std::vector<std::string>& chunks, bool byte_by_byte) {
  RedirectedKeyDecoder d;
  std::string got;
  KeyEvent k;
  for (const std::string& chunk : chunks) {
    const auto* p = reinterpret_cast<const uint8_t*>(chunk.data());
    for (size_t at = 0; at < chunk.size();) {
      const size_t n = byte_by_byte ? 1 : chunk.size();
      d.feed(p + at, n);
      at += n;
      while (d.next(k)) got += show(k);
    }
  }
  d.end();
  while (d.next(k)) got += show(k);
  return got;
}

// The keys getch gives for `input` written to a pipe that the stream backend reads.
std::string through_stream_backend(const std::string& input) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  if (write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return "short";
  close(fds[1]);
  console_open_with(make_stream_backend(fds[0]));
  std::string got;
  KeyCode c, scan;
  while (next_key(c))  // getch without the Esc it gives once the input has ended
    got += c ? "[" + std::to_string(c) + "]"
             : "[0," + std::to_string(next_key(scan) ? scan : 999) + "]";
  console_open_headless();
  close(fds[0]);
  return got;
}

TEST(RedirectedInput, TheDecoderReadsEachLineAsUtf8OrAsCodePage437) {
  for (const Case& c : cases()) {
    EXPECT_EQ(decode(c.chunks, false), c.keys) << c.name;
    EXPECT_EQ(decode(c.chunks, true), c.keys) << c.name << ", byte by byte";
  }
}

TEST(RedirectedInput, WithoutATerminalTheSameBytesGiveTheSameKeys) {
  for (const Case& c : cases()) {
    std::string input;
    for (const std::string& chunk : c.chunks) input += chunk;
    EXPECT_EQ(through_stream_backend(input), c.keys) << c.name;
  }
}

}  // namespace
