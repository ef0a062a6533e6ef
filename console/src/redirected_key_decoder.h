// Redirected standard input to keys, the same with a terminal and without one: every byte
// or character is a key, with no escape sequences (ESC is the Esc key). LF is Enter (13),
// and CR LF is one Enter, so Unix and DOS text files both read as lines; NUL is Ctrl+@.
//
// Each line is decided on its own: a line that is UTF-8 throughout is read as UTF-8, each
// character becoming its code page 437 byte, or '?' when the code page has none or gives
// it a control code (key_of_character: U+266A is never Enter); a line that is not UTF-8
// is taken byte for byte as code page 437, as a DOS file has it. Either way a control
// byte is the key it names, and only an LF or CR byte ends a line. Deciding needs the
// whole line, but only from its first byte above 0x7F (before that both readings agree,
// so those keys go out at once), and never more than kRedirectedChunk bytes of it: a
// longer line is decided in pieces of that size, a character cut at a piece's end going
// on to the next piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "key_decoder.h"

namespace console {

constexpr size_t kRedirectedChunk = 4096;

class RedirectedKeyDecoder {
 public:
  // Takes the next bytes of the input.
  void feed(const uint8_t* bytes, size_t n);
  // The input has ended: the line so far is decided (an unfinished UTF-8 character makes
  // it code page 437).
  void end();
  // Takes the next key; false when none is waiting.
  bool next(KeyEvent& key);
  // True when a key is waiting.
  bool has_key() const { return keys_.waiting(); }

 private:
  void push_byte(uint8_t b);
  void push_glyph(uint8_t b);
  void decide(bool line_ended);

  DecodedKeys keys_;
  std::vector<uint8_t> line_;  // the undecided part of the current line
  bool after_cr_ = false;
};

}  // namespace console
