#include "stream_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "monotonic_clock.h"
#include "redirected_key_decoder.h"
#include "signals.h"

namespace console {
namespace {

constexpr int64_t kPollIntervalUs = 1000;  // poll_keys reads the input at most this often
constexpr size_t kReadChunk = 4096;

// Keys are handed over one at a time and the input is read only when none is left, as
// the program uses it (as DOS read it): the decoded keys never pile up ahead of the
// program, however long the input.
class StreamBackend final : public Backend {
 public:
  explicit StreamBackend(int fd) : fd_(fd), stdout_tty_(isatty(STDOUT_FILENO) == 1) {}

  int64_t now_us() override { return monotonic_us(); }

  void poll_keys(std::vector<TimedKey>& out) override {
    if (!decoder_.has_key()) {
      const int64_t now = monotonic_us();
      if (now - last_poll_ < kPollIntervalUs) return;
      last_poll_ = now;
      read_ready(0);
    }
    hand_over(out);
  }

  // Sleeps to the deadline even when the input has ended, so a delay never spins; a
  // signal wakes it at once (the console acts on it when this returns).
  void wait_keys(int64_t deadline_us, std::vector<TimedKey>& out) override {
    if (!decoder_.has_key()) {
      const int64_t wait = std::max<int64_t>(deadline_us - monotonic_us(), 0);
      const int timeout_ms = static_cast<int>(std::min<int64_t>((wait + 999) / 1000, INT_MAX));
      pollfd fds[2] = {{signals_wake_fd(), POLLIN, 0}, {fd_, POLLIN, 0}};
      if (::poll(fds, ended_ ? 1 : 2, timeout_ms) <= 0) return;  // the deadline, or EINTR
      if (fds[0].revents & POLLIN) signals_drain_wake();
      if (!ended_ && fds[1].revents) read_ready(0);
    }
    hand_over(out);
  }

  bool input_ended() override { return ended_ && !decoder_.has_key(); }
  void present(const Screen&, bool) override {}
  bool stdout_is_screen() override { return stdout_tty_; }
  void restore() override {}

 private:
  void hand_over(std::vector<TimedKey>& out) {
    KeyEvent k;
    if (decoder_.next(k)) out.push_back(TimedKey{k, monotonic_us()});
  }

  void read_ready(int timeout_ms) {
    if (ended_) return;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return;  // nothing yet, or a signal: looked at again
    uint8_t buf[kReadChunk];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      ended_ = true;
      decoder_.end();
      return;
    }
    decoder_.feed(buf, static_cast<size_t>(n));
  }

  int fd_;
  bool stdout_tty_;
  bool ended_ = false;
  RedirectedKeyDecoder decoder_;
  int64_t last_poll_ = INT64_MIN / 2;
};

}  // namespace

Backend* make_stream_backend(int fd) { return new StreamBackend(fd); }

}  // namespace console
