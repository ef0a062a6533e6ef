/*
 * Two console backends that display nothing: one plays a list of timed steps on a virtual clock,
 * the other reads bytes from a file descriptor on the real clock. A KeyScript is built by chained
 * calls that stamp each step with a running time, and the script backend takes the steps in order
 * as the console polls or waits. Both hand keys over by appending to the caller's vector and tell
 * when their source has ended.
 */
#include "headless_backend.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "signals.h"

namespace console {

// Sets the running time for later steps, kept in microseconds: at(100).after(50) stamps the next
// step 150000. Steps are taken in the order added, so one stamped earlier than its predecessor
// still waits for it.
KeyScript& KeyScript::at(int64_t ms) {
  now_us_ = ms * 1000;
  return *this;
}

KeyScript& KeyScript::after(int64_t ms) {
  now_us_ += ms * 1000;
  return *this;
}

KeyScript& KeyScript::key(uint8_t ascii) {
  steps_.push_back(Step{now_us_, KeyEvent{ascii, 0}, nullptr});
  return *this;
}

KeyScript& KeyScript::ext(uint8_t scan) {
  steps_.push_back(Step{now_us_, KeyEvent{0, scan}, nullptr});
  return *this;
}

KeyScript& KeyScript::text(const std::string& keys) {
  for (char c : keys) key(c == '\n' ? 13 : static_cast<uint8_t>(c));
  return *this;
}

KeyScript& KeyScript::probe(std::function<void(const Screen&)> look) {
  steps_.push_back(Step{now_us_, KeyEvent{}, std::move(look)});
  return *this;
}

KeyScript& KeyScript::ctrl_break() {
  steps_.push_back(Step{now_us_, KeyEvent{}, nullptr, true});
  return *this;
}

namespace {

// Virtual time: it moves only when the console waits, and then straight to the next event.
class ScriptBackend final : public Backend {
 public:
  ScriptBackend(KeyScript script, HeadlessOptions options)
      : script_(std::move(script)), options_(options) {}

  int64_t now_us() override { return now_; }

  void poll_keys(std::vector<TimedKey>& out) override { take_due(out); }

  void wait_keys(int64_t deadline_us, std::vector<TimedKey>& out) override {
    const auto& steps = script_.steps();
    // The wait ends early at a step that comes by the deadline: at 100 ms, with a step at 300 and
    // a deadline of 500, the clock stops at 300.
    if (next_ < steps.size() && steps[next_].at_us <= deadline_us) {
      // An overdue step leaves the clock alone, so time never runs backward.
      if (steps[next_].at_us > now_) now_ = steps[next_].at_us;
    } else if (deadline_us > now_) {
      now_ = deadline_us;
    }
    take_due(out);
  }

  bool input_ended() override { return next_ >= script_.steps().size(); }
  bool take_break() override {
    // Reading clears the flag, so several break steps taken in one go count once.
    bool hit = break_;
    break_ = false;
    return hit;
  }
  void present(const Screen&, bool) override {}
  bool stdout_is_screen() override { return options_.stdout_is_screen; }
  void restore() override {}

 private:
  void take_due(std::vector<TimedKey>& out) {
    const auto& steps = script_.steps();
    while (next_ < steps.size() && steps[next_].at_us <= now_) {
      const KeyScript::Step& step = steps[next_++];
      if (step.probe) {
        // The probe sees the screen before the console has handled the keys this same call put in
        // `out`.
        step.probe(console_screen());
      } else if (step.ctrl_break) {
        break_ = true;
      } else {
        out.push_back(TimedKey{step.key, step.at_us});
      }
    }
  }

  KeyScript script_;
  HeadlessOptions options_;
  size_t next_ = 0;
  int64_t now_ = 0;
  bool break_ = false;
};

int64_t monotonic_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The real clock, keys from a file descriptor, nothing displayed.
class StreamBackend final : public Backend {
 public:
  explicit StreamBackend(int fd) : fd_(fd), stdout_tty_(isatty(STDOUT_FILENO) == 1) {}

  int64_t now_us() override { return monotonic_us(); }

  void poll_keys(std::vector<TimedKey>& out) override {
    int64_t now = monotonic_us();
    if (now - last_poll_ < kPollIntervalUs) return;  // look at most once a millisecond
    last_poll_ = now;
    read_ready(0, out);
  }

  // Sleeps to the deadline even when the input has ended, so a delay never spins; a
  // signal wakes it at once (the console acts on it when this returns).
  void wait_keys(int64_t deadline_us, std::vector<TimedKey>& out) override {
    int64_t wait = deadline_us - monotonic_us();
    if (wait < 0) wait = 0;
    // Rounded up: 1 microsecond left becomes 1 ms, where rounding down would give 0 and return
    // without sleeping.
    int timeout_ms = static_cast<int>((wait + 999) / 1000);
    pollfd fds[2] = {{signals_wake_fd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    // Once the input has ended only the signal descriptor is watched, since an ended input can
    // stay ready and cut every wait short.
    if (::poll(fds, ended_ ? 1 : 2, timeout_ms) <= 0) return;
    if (fds[0].revents & POLLIN) signals_drain_wake();
    // Any event counts, a hangup or error too, so that the read can discover the end.
    if (!ended_ && fds[1].revents) read_ready(0, out);
  }

  bool input_ended() override { return ended_; }
  void present(const Screen&, bool) override {}
  bool stdout_is_screen() override { return stdout_tty_; }
  void restore() override {}

 private:
  static constexpr int64_t kPollIntervalUs = 1000;

  void read_ready(int timeout_ms, std::vector<TimedKey>& out) {
    if (ended_) return;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) return;  // nothing yet, or a signal: the caller looks again
    uint8_t buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      ended_ = true;
      return;
    }
    int64_t now = monotonic_us();
    for (ssize_t i = 0; i < n; ++i) {
      uint8_t b = buf[i];
      // Kept between reads, so a CR ending one buffer and an LF starting the next are still one
      // Enter.
      bool after_cr = last_was_cr_;
      last_was_cr_ = b == '\r';
      if (b == '\n' && after_cr) continue;  // CR LF is one Enter
      out.push_back(TimedKey{KeyEvent{b == '\n' ? uint8_t{13} : b, 0}, now});
    }
  }

  int fd_;
  bool stdout_tty_;
  bool ended_ = false;
  bool last_was_cr_ = false;
  // Far enough back that the first poll is not skipped, yet subtracting it from the clock cannot
  // overflow.
  int64_t last_poll_ = INT64_MIN / 2;
};

}  // namespace

Backend* make_script_backend(KeyScript script, HeadlessOptions options) {
  return new ScriptBackend(std::move(script), options);
}

Backend* make_stream_backend(int fd) { return new StreamBackend(fd); }

void console_open_headless(KeyScript script, HeadlessOptions options) {
  console_open_with(make_script_backend(std::move(script), options));
}

}  // namespace console
