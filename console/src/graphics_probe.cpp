#include "graphics_probe.h"

#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "monotonic_clock.h"
#include "terminal_answers.h"
#include "write_all.h"

namespace console {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kLargestReport = 1000000;  // a window report's number is cut here
constexpr int kSixelAttribute = 4;       // the device attribute of sixel graphics
constexpr size_t kReadChunk = 256;

// The kitty graphics query (image 31, one RGB pixel, query mode: nothing is stored or
// drawn), the text area and the cell in pixels, and the primary device attributes, which
// every terminal answers, last.
constexpr char kQueries[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[14t"
    "\x1b[16t"
    "\x1b[c";
constexpr char kKittyId[] = "i=31";  // the image number of the query above

// True when `s` starts with `prefix`.
bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool in_multiplexer(const char* term, const char* tmux, const char* sty) {
  return (tmux && *tmux) || (sty && *sty) || starts_with(term, "tmux") ||
         starts_with(term, "screen");
}

// The number at p[at..n) up to the next ';', cut at kLargestReport; `at` moves past the ';'.
int number_next(const uint8_t* p, size_t n, size_t& at) {
  int value = 0;
  for (; at < n && p[at] != ';'; ++at) value = std::min(value * 10 + (p[at] - '0'), kLargestReport);
  if (at < n) ++at;
  return value;
}

// ESC _ G keys ; message ESC \ : OK for image 31 means the terminal draws kitty images.
bool kitty_ok(const uint8_t* p, size_t len) {
  const std::string_view body(reinterpret_cast<const char*>(p) + 2, len - 4);
  const size_t semicolon = body.find(';');
  if (body.empty() || body[0] != 'G' || semicolon == std::string_view::npos) return false;
  if (body.substr(semicolon + 1) != "OK") return false;
  // The keys are comma-separated: "i=31", or "i=31,p=2".
  std::string_view keys = body.substr(1, semicolon - 1);
  while (!keys.empty()) {
    const size_t comma = keys.find(',');
    if (keys.substr(0, comma) == kKittyId) return true;
    keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
  }
  return false;
}

// ESC [ ? Ps;Ps... c with a 4 among them.
bool has_sixel(const uint8_t* p, size_t len) {
  const uint8_t* params = p + 3;
  const size_t n = len - 4;
  for (size_t at = 0; at < n;)
    if (number_next(params, n, at) == kSixelAttribute) return true;
  return false;
}

// What one whole answer at p says.
void answer_read(const AnswerFound& a, const uint8_t* p, GraphicsAnswers& answers) {
  switch (a.kind) {
    case AnswerKind::command_string:
      if (kitty_ok(p, a.len)) answers.kitty = true;
      return;
    case AnswerKind::device_attributes:
      answers.answered = true;
      if (has_sixel(p, a.len)) answers.sixel = true;
      return;
    case AnswerKind::window_report: {
      const uint8_t* params = p + 2;  // "4;h;w"
      const size_t n = a.len - 3;
      size_t at = 0;
      const int which = number_next(params, n, at);
      const int h = number_next(params, n, at);
      const int w = number_next(params, n, at);
      if (which == 4) answers.text_px_w = w, answers.text_px_h = h;
      if (which == 6) answers.cell_px_w = w, answers.cell_px_h = h;
      return;
    }
  }
}

// Reads the answers out of `pending` and moves every other byte to `typed`, in order; the
// start of an answer that is not whole yet stays in `pending`.
void answers_take(std::string& pending, GraphicsAnswers& answers, std::string& typed) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pending.data());
  const size_t n = pending.size();
  size_t at = 0;
  while (at < n) {
    if (p[at] != kEsc) {
      typed += static_cast<char>(p[at++]);
      continue;
    }
    const AnswerFound a = terminal_answer_at(p + at, n - at);
    if (a.match == AnswerMatch::partial) break;
    if (a.match == AnswerMatch::none) {
      typed += static_cast<char>(p[at++]);  // a typed Esc or key sequence
      continue;
    }
    answer_read(a, p + at, answers);
    at += a.len;
  }
  pending.erase(0, at);
}

// The whole milliseconds left until `deadline_us`, rounded up, never below 0.
int ms_left(int64_t deadline_us) {
  const int64_t left = deadline_us - monotonic_us();
  return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

}  // namespace

GraphicsWish graphics_wish(const char* am_graphics, const char* term, const char* tmux,
                           const char* sty) {
  GraphicsWish wish;
  // No terminal to speak of: nothing is asked and nothing drawn but text, whatever is forced.
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return wish;
  const char* value = am_graphics ? am_graphics : "";
  if (strcasecmp(value, "text") == 0) {
    wish.forced = true;
    return wish;
  }
  if (strcasecmp(value, "kitty") == 0 || strcasecmp(value, "sixel") == 0) {
    wish.ask = true;  // for the sizes in pixels
    wish.forced = true;
    wish.protocol = strcasecmp(value, "kitty") == 0 ? GraphicsProtocol::kitty : GraphicsProtocol::sixel;
    return wish;
  }
  // auto, and any other value: a multiplexer would answer for itself, not the terminal.
  wish.ask = !in_multiplexer(term, tmux, sty);
  return wish;
}

GraphicsWish graphics_wish_from_env() {
  return graphics_wish(std::getenv("AM_GRAPHICS"), std::getenv("TERM"), std::getenv("TMUX"),
                       std::getenv("STY"));
}

GraphicsAnswers graphics_probe(int fd, int timeout_ms, std::string& typed) {
  GraphicsAnswers answers;
  if (write_all(fd, kQueries, sizeof kQueries - 1) != 0) return answers;
  const int64_t deadline_us = monotonic_us() + static_cast<int64_t>(timeout_ms > 0 ? timeout_ms : 0) * 1000;
  std::string pending;
  while (!answers.answered) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, ms_left(deadline_us));
    if (ready < 0 && errno == EINTR) continue;  // the time left is taken again
    if (ready <= 0) break;                      // the time is up, or the terminal is gone
    char buf[kReadChunk];
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    pending.append(buf, static_cast<size_t>(got));
    answers_take(pending, answers, typed);
  }
  // The start of an answer cut off by the time: the key decoder swallows it when its rest
  // follows at once, and otherwise it was typed.
  typed += pending;
  return answers;
}

GraphicsProtocol graphics_choose(const GraphicsWish& wish, const GraphicsAnswers& answers) {
  if (wish.forced) return wish.protocol;
  if (!wish.ask) return GraphicsProtocol::text;
  if (answers.kitty) return GraphicsProtocol::kitty;
  if (answers.sixel) return GraphicsProtocol::sixel;
  return GraphicsProtocol::text;
}

}  // namespace console
