// The terminal backend on a pseudo-terminal it is given: the modes it sets and the bytes
// it sends on entering, restore putting both back once however often it runs, typed keys
// read raw, and a resize seen on the next wait. The pseudo-terminal is not the process's
// controlling terminal, so the backend looks at its size while it waits (no SIGWINCH).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "image_encoder.h"
#include "presenter.h"
#include "pty_pair.h"
#include "signals.h"
#include "terminal_backend.h"
#include "terminal_capability.h"
#include "terminal_modes.h"

using namespace console;
using testing_support::PtyPair;

namespace {

constexpr int kBoundMs = 1000;  // the longest wait for bytes that are due
constexpr int kQuietMs = 20;    // nothing more within this: the screen's end has it all
constexpr int kJobSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// What the backend has sent, read at the screen's end: until `expected` bytes are in (or
// kBoundMs has passed), then whatever else comes within kQuietMs.
std::string sent(const PtyPair& pty, size_t expected = 0) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(kBoundMs);
  std::string got;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    const bool due = got.size() < expected && left.count() > 0;
    pollfd p{pty.master, POLLIN, 0};
    if (poll(&p, 1, due ? static_cast<int>(left.count()) : kQuietMs) != 1) {
      if (!due) return got;
      continue;
    }
    char buf[4096];
    const ssize_t n = read(pty.master, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return got;
  }
}

void set_size(const PtyPair& pty, int cols, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &ws), 0);
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios modes_of(const PtyPair& pty) {
  termios t{};
  EXPECT_EQ(modes_get(pty.slave, t), 0);
  return t;
}

// Mode 3 with a yellow on blue 'A' in the top-left corner.
Screen one_cell_screen() {
  Screen s;
  screen_set_mode(s, 3);
  s.video[0] = 'A';
  s.video[1] = 0x1E;
  return s;
}

// An environment variable set for one test, put back after it.
class EnvFor {
 public:
  EnvFor(const char* name, const char* value) : name_(name) {
    const char* was = std::getenv(name);
    had_ = was != nullptr;
    if (had_) was_ = was;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvFor() {
    if (had_) setenv(name_, was_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string was_;
};

// A pseudo-terminal in a user's usual modes at 80x25, a known TERM, and the check that the
// backend leaves the process's signals as it found them: they are the whole process's.
class TerminalBackendOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(pty_.slave, 0) << "no pseudo-terminal";
    ASSERT_EQ(fcntl(pty_.master, F_SETFL, fcntl(pty_.master, F_GETFL) | O_NONBLOCK), 0);
    set_size(pty_, 80, 25);
    termios t = modes_of(pty_);
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    ASSERT_EQ(modes_set(pty_.slave, TCSANOW, t), 0);
    user_ = modes_of(pty_);
    for (size_t i = 0; i < std::size(kJobSignals); ++i) {
      sigaction(kJobSignals[i], nullptr, &before_[i]);
    }
  }

  void TearDown() override {
    backend_.reset();
    for (size_t i = 0; i < std::size(kJobSignals); ++i) {
      struct sigaction now {};
      sigaction(kJobSignals[i], nullptr, &now);
      EXPECT_EQ(now.sa_handler, before_[i].sa_handler)
          << "signal " << kJobSignals[i] << " not put back";
    }
    EXPECT_FALSE(g_signal_arrived) << "the backend took the terminal for gone";
  }

  // Opens the backend on the pseudo-terminal, keys from it or from `key_fd`.
  void start(bool keys_from_terminal, int key_fd = -1) {
    TerminalDescriptors fds;
    fds.screen_fd = pty_.slave;
    fds.key_fd = keys_from_terminal ? pty_.slave : key_fd;
    fds.keys_from_terminal = keys_from_terminal;
    backend_.reset(make_terminal_backend_on(fds));
    ASSERT_NE(backend_, nullptr);
  }

  // Waits `ms` on the backend's clock, appending what keys come.
  void wait(int ms, std::vector<TimedKey>& keys) {
    backend_->wait_keys(backend_->now_us() + ms * 1000, keys);
  }

  EnvFor term_{"TERM", "xterm-256color"};
  EnvFor colorterm_{"COLORTERM", nullptr};
  EnvFor blink_{"AM_BLINK", nullptr};
  EnvFor graphics_{"AM_GRAPHICS", "text"};  // the pseudo-terminal answers no query
  PtyPair pty_;
  termios user_{};
  struct sigaction before_[std::size(kJobSignals)] {};
  std::unique_ptr<Backend> backend_;  // ends before the pseudo-terminal closes
};

struct EntryCase {
  const char* name;
  bool keys_from_terminal;
  tcflag_t lflag_on, lflag_off;  // local modes while the backend has the terminal
  tcflag_t iflag_on, iflag_off;  // input modes
};

// Entering sets the modes and sends the entry's bytes; restore sends the way back and puts
// the user's modes back, once: a second restore and the end send and change nothing.
TEST_F(TerminalBackendOnPty, EntersAndRestoresOnce) {
  const EntryCase cases[] = {
      {"keys from the terminal: raw, every key a byte", true, 0, ICANON | ECHO | ISIG | IEXTEN,
       0, ICRNL | IXON},
      {"keys from redirected input: the signal characters kept, no echo", false, ISIG | IEXTEN,
       ICANON | ECHO, ICRNL | IXON, 0},
  };
  const TerminalCaps caps = terminal_caps_from_env(pty_.slave);
  const std::string enter = terminal_enter_bytes(caps), leave = terminal_leave_bytes(caps);
  ASSERT_NE(enter.find("\x1b[?1049h"), std::string::npos) << "the alternate screen";
  int redirected[2];
  ASSERT_EQ(pipe(redirected), 0);
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(start(c.keys_from_terminal, redirected[0]));
    const termios held = modes_of(pty_);
    EXPECT_EQ(held.c_lflag & (c.lflag_on | c.lflag_off), c.lflag_on);
    EXPECT_EQ(held.c_iflag & (c.iflag_on | c.iflag_off), c.iflag_on);
    EXPECT_EQ(held.c_oflag & OPOST, 0u) << "output goes out as it is";
    EXPECT_EQ(held.c_cc[VMIN], 1);
    EXPECT_EQ(held.c_cc[VTIME], 0);
    EXPECT_EQ(sent(pty_, enter.size()), enter);

    backend_->present(one_cell_screen(), true);
    EXPECT_NE(sent(pty_, 1).find('A'), std::string::npos);
    backend_->restore();
    EXPECT_EQ(sent(pty_, leave.size()), leave);
    EXPECT_TRUE(same_modes(modes_of(pty_), user_));
    backend_->restore();
    backend_.reset();
    EXPECT_EQ(sent(pty_), "") << "a second restore, or the end, sent more";
    EXPECT_TRUE(same_modes(modes_of(pty_), user_));
  }
  close(redirected[0]);
  close(redirected[1]);
}

// Every key typed on a terminal that is not the controlling one is a byte: Ctrl+C the
// console's break, Ctrl+Z a key, Enter a carriage return, none of them waiting for a line.
TEST_F(TerminalBackendOnPty, TypedKeysArriveRaw) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  sent(pty_);
  ASSERT_EQ(write(pty_.master, "a\x03\x1a\r", 4), 4);
  std::vector<TimedKey> keys;
  for (int i = 0; i < kBoundMs / kQuietMs && keys.size() < 3; ++i) wait(kQuietMs, keys);
  std::string typed;
  for (const TimedKey& k : keys) typed += static_cast<char>(k.key.ascii);
  EXPECT_EQ(typed, "a\x1a\r");
  EXPECT_TRUE(backend_->take_break());
}

struct ResizeCase {
  const char* name;
  int cols, rows;
};

// A new size is seen on the next wait and everything is shown again at it, as a start at
// that size shows it; a wait without a resize sends nothing.
TEST_F(TerminalBackendOnPty, ResizeSeenOnTheNextWait) {
  const ResizeCase cases[] = {
      {"larger: the screen centred", 100, 30},
      {"smaller: the window that holds the cursor", 60, 20},
      {"too small: the message", 15, 4},
      {"back to the mode's size", 80, 25},
  };
  ASSERT_NO_FATAL_FAILURE(start(true));
  const Screen screen = one_cell_screen();
  backend_->present(screen, true);
  sent(pty_, 1);
  std::vector<TimedKey> keys;
  wait(1, keys);
  EXPECT_EQ(sent(pty_), "") << "no resize, yet something was sent";
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Presenter fresh(terminal_caps_from_env(pty_.slave), true);
    fresh.resize(c.cols, c.rows);
    std::string expected;
    fresh.present(screen, 0, expected);
    set_size(pty_, c.cols, c.rows);
    wait(1, keys);
    EXPECT_EQ(sent(pty_, expected.size()), expected);
  }
  EXPECT_TRUE(keys.empty());
}

// A graphics terminal at the pseudo-terminal's far end, in a thread: it answers the probe
// (the kitty graphics query, typed key `typed` first, then sixel in its device attributes)
// and keeps all it was sent.
class AnsweringTerminal {
 public:
  AnsweringTerminal(int master, std::string typed) : master_(master), typed_(std::move(typed)) {
    thread_ = std::thread([this] { run(); });
  }
  ~AnsweringTerminal() { stop(); }
  // Everything sent until now, once the far end has had kQuietMs of quiet.
  std::string stop() {
    if (thread_.joinable()) {
      done_ = true;
      thread_.join();
    }
    return got_;
  }

 private:
  void run() {
    bool answered = false;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      const bool ready = poll(&p, 1, kQuietMs) == 1;
      if (!ready && done_) return;
      char buf[65536];
      const ssize_t n = ready ? read(master_, buf, sizeof buf) : 0;
      if (n > 0) got_.append(buf, static_cast<size_t>(n));
      if (!answered && got_.find("\x1b[c") != std::string::npos) {
        const std::string answer = typed_ + "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
        ASSERT_EQ(write(master_, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
        answered = true;
      }
    }
  }

  const int master_;
  const std::string typed_;
  std::string got_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// On a terminal that draws kitty images (its window 800x500 pixels, as TIOCGWINSZ says)
// the screen goes out as an image, a key typed during the probe is a key, and leaving
// takes the images off before the terminal's own way back; a window too small for the
// picture gets text after the images are taken off. Asked for text, no image byte at all.
TEST_F(TerminalBackendOnPty, PicturesWhereTheTerminalDrawsThem) {
  const TerminalCaps caps = terminal_caps_from_env(pty_.slave);
  const std::string leave = terminal_leave_bytes(caps);
  std::string clear;
  make_image_encoder(GraphicsProtocol::kitty)->clear(clear);
  ASSERT_FALSE(clear.empty());
  const char* kImage = "\x1b_Ga=T";
  for (const char* graphics : {"kitty", "text"}) {
    SCOPED_TRACE(graphics);
    const bool pictures = std::strcmp(graphics, "kitty") == 0;
    EnvFor wish("AM_GRAPHICS", graphics);
    EnvFor tmux("TMUX", nullptr);
    winsize ws{};
    ws.ws_col = 80, ws.ws_row = 25, ws.ws_xpixel = 800, ws.ws_ypixel = 500;
    ASSERT_EQ(ioctl(pty_.master, TIOCSWINSZ, &ws), 0);
    AnsweringTerminal terminal(pty_.master, "x");
    ASSERT_NO_FATAL_FAILURE(start(true));
    backend_->present(one_cell_screen(), true);
    std::vector<TimedKey> keys;
    wait(kQuietMs, keys);
    if (pictures) {
      ASSERT_EQ(keys.size(), 1u) << "the key typed during the probe";
      EXPECT_EQ(keys[0].key.ascii, 'x');
      ws.ws_xpixel = 400, ws.ws_ypixel = 200;  // below 720x400: text
      ASSERT_EQ(ioctl(pty_.master, TIOCSWINSZ, &ws), 0);
      wait(kQuietMs, keys);
    }
    backend_->restore();
    backend_.reset();
    const std::string got = terminal.stop();
    const size_t image = got.find(kImage);
    if (!pictures) {
      EXPECT_EQ(got.find("\x1b_G"), std::string::npos) << "an image byte in text";
      EXPECT_EQ(got.find("\x1bP"), std::string::npos) << "a sixel byte in text";
      continue;
    }
    ASSERT_NE(image, std::string::npos) << "no image sent";
    const size_t text = got.find(clear, image);
    ASSERT_NE(text, std::string::npos) << "the images not taken off for text";
    Presenter fresh(caps, true);
    fresh.resize(80, 25);
    std::string as_text;
    fresh.present(one_cell_screen(), 0, as_text);
    EXPECT_NE(got.find(as_text, text), std::string::npos) << "the screen as text after the images";
    ASSERT_GE(got.size(), clear.size() + leave.size());
    EXPECT_EQ(got.substr(got.size() - clear.size() - leave.size()), clear + leave);
  }
}

}  // namespace
