#include "redirected_key_decoder.h"

#include "utf8.h"

namespace console {

// Queues byte `b` as a key, with the line-end rules.
void RedirectedKeyDecoder::push_byte(uint8_t b) {
  const bool lf_after_cr = b == 0x0A && after_cr_;
  after_cr_ = b == 0x0D;
  if (lf_after_cr) return;
  if (b == 0x0A) b = 0x0D;
  keys_.push(b == 0x00 ? KeyEvent{0, scan::kCtrlAt} : KeyEvent{b, 0});
}

// Queues code page 437 byte `b` from inside a line (never a line end).
void RedirectedKeyDecoder::push_glyph(uint8_t b) {
  after_cr_ = false;
  keys_.push(b == 0x00 ? KeyEvent{0, scan::kCtrlAt} : KeyEvent{b, 0});
}

// Turns the undecided bytes into keys. When the line has not ended (a full piece), an
// unfinished character at the end of UTF-8 text waits for the rest of it.
void RedirectedKeyDecoder::decide(bool line_ended) {
  const uint8_t* p = line_.data();
  const size_t n = line_.size();
  size_t valid_end = 0;  // the end of the UTF-8 text, when the whole is UTF-8
  bool utf8 = true;
  for (size_t at = 0; at < n;) {
    char32_t cp;
    size_t len;
    Utf8 r = utf8_decode(p + at, n - at, cp, len);
    if (r == Utf8::ok) {
      at += len;
      valid_end = at;
      continue;
    }
    utf8 = r == Utf8::incomplete && !line_ended;
    break;
  }
  if (!utf8) {
    for (uint8_t b : line_) push_glyph(b);
    line_.clear();
    return;
  }
  for (size_t at = 0; at < valid_end;) {
    char32_t cp;
    size_t len;
    utf8_decode(p + at, valid_end - at, cp, len);
    push_glyph(key_of_character(cp));
    at += len;
  }
  line_.erase(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(valid_end));
}

void RedirectedKeyDecoder::feed(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (b == 0x0A || b == 0x0D) {
      if (!line_.empty()) decide(true);
      push_byte(b);
    } else if (line_.empty() && b < 0x80) {
      push_byte(b);  // ASCII reads the same either way: no need to wait for the line
    } else {
      line_.push_back(b);
      if (line_.size() >= kRedirectedChunk) decide(false);
    }
  }
}

void RedirectedKeyDecoder::end() {
  if (!line_.empty()) decide(true);
}

bool RedirectedKeyDecoder::next(KeyEvent& key) { return keys_.take(key); }

}  // namespace console
