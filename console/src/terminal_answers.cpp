/*
 * Tells by the second and third bytes which form of answer the input could be, then hands it to
 * that form's scanner. A scanner walks on from the opening and stops at the first byte out of
 * place (none), at the end of the bytes given (partial) or at the terminator (whole). Nothing is
 * kept between calls, so after partial the same bytes must come again from their ESC, with more
 * behind them.
 */
#include "terminal_answers.h"

namespace console {
namespace {

constexpr uint8_t kEsc = 0x1B;

AnswerFound answer(AnswerMatch match, AnswerKind kind = AnswerKind::command_string,
                   size_t len = 0) {
  AnswerFound a;
  a.match = match;
  a.kind = kind;
  a.len = len;
  return a;
}

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// ESC _ ... ESC \ with printable ASCII between, as the kitty graphics protocol answers.
AnswerFound command_string_at(const uint8_t* p, size_t n) {
  for (size_t i = 2;; ++i) {
    if (i + 2 > kMaxTerminalAnswer) return answer(AnswerMatch::none);
    if (i >= n) return answer(AnswerMatch::partial);
    if (p[i] == kEsc) {
      if (i + 1 >= n) return answer(AnswerMatch::partial);
      if (p[i + 1] != '\\') return answer(AnswerMatch::none);
      return answer(AnswerMatch::whole, AnswerKind::command_string, i + 2);
    }
    if (p[i] < 0x20 || p[i] > 0x7E) return answer(AnswerMatch::none);
  }
}

// ESC [ ? Ps;Ps... c: digits and semicolons only.
AnswerFound device_attributes_at(const uint8_t* p, size_t n) {
  for (size_t i = 3;; ++i) {
    if (i >= kMaxTerminalAnswer) return answer(AnswerMatch::none);
    if (i >= n) return answer(AnswerMatch::partial);
    if (is_digit(p[i]) || p[i] == ';') continue;
    if (p[i] != 'c') return answer(AnswerMatch::none);
    // The parameters may be missing: ESC [ ? c is whole, with len 4.
    return answer(AnswerMatch::whole, AnswerKind::device_attributes, i + 1);
  }
}

// ESC [ 4|6|8 ; digits ; digits t. The same start with another final is a key
// (ESC [ 4 ; 5 ~ is Ctrl+End).
AnswerFound window_report_at(const uint8_t* p, size_t n) {
  int field = 1;
  // True once the current field has a digit, so an empty field is refused. ESC [ 6 ; 16 ; 8 t ends
  // at index 8, len 9.
  bool digits = false;
  for (size_t i = 3;; ++i) {
    if (i >= kMaxTerminalAnswer) return answer(AnswerMatch::none);
    if (i >= n) return answer(AnswerMatch::partial);
    const uint8_t c = p[i];
    if (i == 3) {
      if (c != ';') return answer(AnswerMatch::none);
    } else if (is_digit(c)) {
      digits = true;
    } else if (!digits) {
      return answer(AnswerMatch::none);
    } else if (c == ';' && field == 1) {
      field = 2;
      digits = false;
    } else if (c == 't' && field == 2) {
      return answer(AnswerMatch::whole, AnswerKind::window_report, i + 1);
    } else {
      return answer(AnswerMatch::none);
    }
  }
}

}  // namespace

AnswerFound terminal_answer_at(const uint8_t* p, size_t n) {
  if (n == 0 || p[0] != kEsc) return answer(AnswerMatch::none);
  // A lone ESC may also be the key itself; how long to wait for more is the caller's to decide.
  if (n < 2) return answer(AnswerMatch::partial);
  if (p[1] == '_') return command_string_at(p, n);
  if (p[1] != '[') return answer(AnswerMatch::none);
  if (n < 3) return answer(AnswerMatch::partial);
  if (p[2] == '?') return device_attributes_at(p, n);
  if (p[2] == '4' || p[2] == '6' || p[2] == '8') return window_report_at(p, n);
  return answer(AnswerMatch::none);
}

}  // namespace console
