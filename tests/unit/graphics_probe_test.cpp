// What the environment asks for, and the terminal asked on a pseudo-terminal whose other end
// a thread plays: it reads the questions, then answers (or not) in the pieces and with the
// pauses a case gives, with keys typed in between; what comes after the probe's time goes
// to the key decoder, as it does in the backend.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "graphics_probe.h"
#include "key_decoder.h"
#include "pty_pair.h"

using namespace console;
using testing_support::PtyPair;

namespace {

constexpr int kBoundMs = 2000;        // the longest wait for bytes that are due
constexpr int kGenerousMs = 5000;     // a probe's time where the answers come
const std::string kQuestions =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[16t\x1b[c";
const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";

// One write of the terminal's, `pause_ms` after the one before; `interrupt`: a signal to
// the probing thread first.
struct Write {
  std::string bytes;
  int pause_ms = 0;
  bool interrupt = false;
};

// Bytes read from `fd` until `ends_with` has come (or everything due, `want` bytes), or
// kBoundMs passed.
std::string read_until(int fd, const std::string& ends_with, size_t want = 0) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
  std::string got;
  while (std::chrono::steady_clock::now() < give_up) {
    if (!ends_with.empty() && got.size() >= ends_with.size() &&
        got.compare(got.size() - ends_with.size(), ends_with.size(), ends_with) == 0)
      break;
    if (ends_with.empty() && got.size() >= want) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) != 1) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void play(int fd, const std::vector<Write>& writes, pthread_t prober) {
  for (const Write& w : writes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(w.pause_ms));
    if (w.interrupt) pthread_kill(prober, SIGUSR1);
    ASSERT_EQ(write(fd, w.bytes.data(), w.bytes.size()), static_cast<ssize_t>(w.bytes.size()));
  }
}

struct Probed {
  std::string questions;  // what the terminal was sent
  GraphicsAnswers answers;
  std::string typed;
  std::chrono::milliseconds took{};
  std::vector<KeyEvent> late_keys;  // what the key decoder made of the `late` writes
};

// The probe of a raw pseudo-terminal whose terminal plays `during`, then, once the probe
// has returned, `late`, which the key decoder reads.
Probed probe_with(const std::vector<Write>& during, int timeout_ms,
                  const std::vector<Write>& late = {}) {
  PtyPair pty;
  Probed out;
  termios raw{};
  EXPECT_EQ(tcgetattr(pty.slave, &raw), 0);
  cfmakeraw(&raw);
  EXPECT_EQ(tcsetattr(pty.slave, TCSANOW, &raw), 0);
  std::promise<void> probed;
  const pthread_t prober = pthread_self();
  std::thread terminal([&] {
    out.questions = read_until(pty.master, "\x1b[c");
    play(pty.master, during, prober);
    probed.get_future().wait();
    play(pty.master, late, prober);
  });
  const auto start = std::chrono::steady_clock::now();
  out.answers = graphics_probe(pty.slave, timeout_ms, out.typed);
  out.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  probed.set_value();
  size_t late_bytes = 0;
  for (const Write& w : late) late_bytes += w.bytes.size();
  const std::string arrived = late_bytes ? read_until(pty.slave, "", late_bytes) : "";
  terminal.join();
  KeyDecoder decoder;
  decoder.feed(reinterpret_cast<const uint8_t*>(arrived.data()), arrived.size(), 0);
  decoder.tick(kDefaultEscapeTimeoutUs);
  KeyEvent k;
  while (decoder.next(k)) out.late_keys.push_back(k);
  return out;
}

struct Sizes {
  int text_w, text_h, cell_w, cell_h;
};

void expect_answers(const GraphicsAnswers& a, bool kitty, bool sixel, Sizes s, const char* name) {
  EXPECT_TRUE(a.answered) << name;
  EXPECT_EQ(a.kitty, kitty) << name;
  EXPECT_EQ(a.sixel, sixel) << name;
  EXPECT_EQ(a.text_px_w, s.text_w) << name;
  EXPECT_EQ(a.text_px_h, s.text_h) << name;
  EXPECT_EQ(a.cell_px_w, s.cell_w) << name;
  EXPECT_EQ(a.cell_px_h, s.cell_h) << name;
}

// Every byte of `s` a write of its own, a millisecond apart.
std::vector<Write> byte_by_byte(const std::string& s) {
  std::vector<Write> writes;
  for (char c : s) writes.push_back({std::string(1, c), 1});
  return writes;
}

void on_usr1(int) {}

}  // namespace

TEST(GraphicsWish, FromTheEnvironment) {
  struct Case {
    const char* name;
    const char *am_graphics, *term, *tmux, *sty;
    bool ask, forced;
    GraphicsProtocol protocol;
  };
  const GraphicsProtocol text = GraphicsProtocol::text, kitty = GraphicsProtocol::kitty,
                         sixel = GraphicsProtocol::sixel;
  const Case cases[] = {
      {"unset: auto", nullptr, "xterm-256color", nullptr, nullptr, true, false, text},
      {"auto", "auto", "xterm-kitty", nullptr, nullptr, true, false, text},
      {"an unknown value is auto", "pictures", "xterm", nullptr, nullptr, true, false, text},
      {"forced kitty still asks the sizes", "kitty", "xterm", nullptr, nullptr, true, true, kitty},
      {"forced sixel, any case", "SIXEL", "mlterm", nullptr, nullptr, true, true, sixel},
      {"text asks nothing", "text", "xterm-kitty", nullptr, nullptr, false, true, text},
      {"inside tmux", nullptr, "xterm-256color", "/tmp/tmux-0/default,1,0", nullptr, false, false, text},
      {"TERM tmux", "auto", "tmux-256color", nullptr, nullptr, false, false, text},
      {"inside screen", nullptr, "xterm", nullptr, "1234.pts-0.host", false, false, text},
      {"TERM screen", nullptr, "screen.xterm-256color", nullptr, nullptr, false, false, text},
      {"an empty TMUX is no tmux", nullptr, "xterm", "", "", true, false, text},
      {"forced inside tmux", "sixel", "tmux-256color", "/tmp/tmux-0/default,1,0", nullptr, true, true, sixel},
      {"dumb: never asked", "kitty", "dumb", nullptr, nullptr, false, false, text},
      {"TERM unset: never asked", nullptr, nullptr, nullptr, nullptr, false, false, text},
      {"TERM empty: never asked", "auto", "", nullptr, nullptr, false, false, text},
  };
  for (const Case& c : cases) {
    const GraphicsWish w = graphics_wish(c.am_graphics, c.term, c.tmux, c.sty);
    EXPECT_EQ(w.ask, c.ask) << c.name;
    EXPECT_EQ(w.forced, c.forced) << c.name;
    EXPECT_EQ(w.protocol, c.protocol) << c.name;
  }
}

TEST(GraphicsChoose, ForcedThenKittyThenSixel) {
  GraphicsAnswers both;
  both.answered = both.kitty = both.sixel = true;
  GraphicsAnswers sixel_only;
  sixel_only.answered = sixel_only.sixel = true;
  const GraphicsWish ask = graphics_wish(nullptr, "xterm", nullptr, nullptr);
  EXPECT_EQ(graphics_choose(ask, both), GraphicsProtocol::kitty);
  EXPECT_EQ(graphics_choose(ask, sixel_only), GraphicsProtocol::sixel);
  EXPECT_EQ(graphics_choose(ask, GraphicsAnswers{}), GraphicsProtocol::text);
  EXPECT_EQ(graphics_choose(graphics_wish("sixel", "xterm", nullptr, nullptr), both), GraphicsProtocol::sixel);
  EXPECT_EQ(graphics_choose(graphics_wish("kitty", "xterm", nullptr, nullptr), GraphicsAnswers{}),
            GraphicsProtocol::kitty);
  EXPECT_EQ(graphics_choose(graphics_wish("text", "xterm", nullptr, nullptr), both), GraphicsProtocol::text);
  EXPECT_EQ(graphics_choose(graphics_wish(nullptr, "xterm", "/tmp/t", nullptr), both), GraphicsProtocol::text);
}

TEST(GraphicsProbe, ReadsTheAnswers) {
  const std::string reports = "\x1b[4;800;1440t\x1b[6;16;9t";
  {
    const Probed p = probe_with({{kKittyOk + reports + "\x1b[?62;22c"}}, kGenerousMs);
    EXPECT_EQ(p.questions, kQuestions);
    expect_answers(p.answers, true, false, {1440, 800, 9, 16}, "kitty");
    EXPECT_EQ(p.typed, "");
    EXPECT_LT(p.took.count(), kGenerousMs);  // the device attributes end the wait
  }
  {
    const Probed p = probe_with({{"\x1b[4;400;720t"}, {"\x1b[6;20;10t", 5}, {"\x1b[?63;1;2;4;6c", 5}}, kGenerousMs);
    expect_answers(p.answers, false, true, {720, 400, 10, 20}, "sixel");
  }
  {
    // 44 is not 4; an error is not OK.
    const Probed p = probe_with({{"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;44c"}}, kGenerousMs);
    expect_answers(p.answers, false, false, {0, 0, 0, 0}, "neither");
  }
  {
    const Probed p = probe_with(byte_by_byte(kKittyOk + reports + "\x1b[?62;4c"), kGenerousMs);
    expect_answers(p.answers, true, true, {1440, 800, 9, 16}, "byte by byte");
  }
}

// Keys typed while the terminal answers come back in order, the ones that look like the
// start of an answer (Esc, Alt+_) too; nothing after the device attributes is lost.
TEST(GraphicsProbe, TypedKeysBetweenTheAnswersComeBack) {
  const Probed p = probe_with({{"a\x1b[A"},
                               {kKittyOk + "\x1bx", 5},
                               {"\x1b_", 5},
                               {"\x1b[4;768;1024t\x1b"},
                               {"\x1b[?62;4cz\x1b[", 5}},
                              kGenerousMs);
  expect_answers(p.answers, true, true, {1024, 768, 0, 0}, "typed");
  EXPECT_EQ(p.typed, "a\x1b[A\x1bx\x1b_\x1bz\x1b[");
}

// A signal while the probe waits cuts no wait short: the answer after it still counts.
TEST(GraphicsProbe, ASignalDoesNotEndTheWait) {
  struct sigaction quiet {}, saved{};
  quiet.sa_handler = on_usr1;  // no SA_RESTART: the wait is cut with EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &saved), 0);
  const Probed p = probe_with({{"", 20, true}, {"\x1b[?1;2c", 30}}, kGenerousMs);
  sigaction(SIGUSR1, &saved, nullptr);
  expect_answers(p.answers, false, false, {0, 0, 0, 0}, "interrupted");
}

// No answer: the probe gives up after its time (not before; how long after is not a
// matter for a test), and the answers that come later are no keys to the key decoder.
TEST(GraphicsProbe, NoAnswerInTimeAndTheLateOneIsNoKey) {
  const Probed p = probe_with({{"q", 10}}, kGraphicsProbeTimeoutMs,
                              {{kKittyOk + "\x1b[4;800;1440t\x1b[6;16;9t\x1b[?62;4c" + "k"}});
  EXPECT_FALSE(p.answers.answered);
  EXPECT_FALSE(p.answers.kitty);
  EXPECT_GE(p.took.count(), kGraphicsProbeTimeoutMs);
  EXPECT_EQ(p.typed, "q");
  ASSERT_EQ(p.late_keys.size(), 1u);
  EXPECT_EQ(p.late_keys[0].ascii, 'k');
}
