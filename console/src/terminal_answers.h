// The answers a terminal sends to what the console asks it, told apart from typed keys in
// its input: an application program command string (ESC _ ... ESC \, the kitty graphics
// protocol's answer), the primary device attributes (CSI ? Ps;... c) and the window
// reports (CSI 4;h;w t, CSI 6;h;w t, CSI 8;h;w t). A terminal writes an answer whole, at
// once, so only bytes of exactly an answer's form are one: a byte out of place means they
// were typed (ESC _ is also Alt+_).
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

// Longer than this it is not an answer: the bytes were typed (or pasted).
constexpr size_t kMaxTerminalAnswer = 256;

enum class AnswerKind { command_string, device_attributes, window_report };

enum class AnswerMatch {
  none,     // p does not start with an answer
  partial,  // p[0..n) is the start of one, and more bytes may complete it
  whole,    // p starts with a whole answer of `len` bytes
};

struct AnswerFound {
  AnswerMatch match = AnswerMatch::none;
  AnswerKind kind = AnswerKind::command_string;
  size_t len = 0;
};

// Whether p[0..n) starts with a terminal's answer.
AnswerFound terminal_answer_at(const uint8_t* p, size_t n);

}  // namespace console
