/*
 * Builds a timed script of keys, probes and Ctrl+Break, then plays it to the console as a backend.
 * The builder calls stamp each step with a running time, which at() sets and after() advances. On
 * playback a virtual clock starts at 0 and moves in wait_keys(); take_due() then hands over the
 * steps that have come due, in the order they were added.
 */
#include "headless_backend.h"

namespace console {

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

KeyScript& KeyScript::keyless() {
  steps_.push_back(Step{now_us_, kKeylessEvent, nullptr});
  return *this;
}

KeyScript& KeyScript::text(const std::string& keys) {
  // The whole text shares one time, since key() does not advance it.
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
    // From 0, with a step at 5000 and a deadline of 20000, the clock stops at 5000; with the step
    // at 30000 it goes to 20000 and nothing is due.
    if (next_ < steps.size() && steps[next_].at_us <= deadline_us) {
      if (steps[next_].at_us > now_) now_ = steps[next_].at_us;
    } else if (deadline_us > now_) {
      now_ = deadline_us;
    }
    take_due(out);
  }

  bool input_ended() override { return next_ >= script_.steps().size(); }
  bool take_break() override {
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
    // Stops at the first step still ahead, so one added after it with an earlier time waits too.
    while (next_ < steps.size() && steps[next_].at_us <= now_) {
      const KeyScript::Step& step = steps[next_++];
      // Keys before the probe in this batch have not reached the caller yet, so the screen it sees
      // cannot show their effect.
      if (step.probe) {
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

}  // namespace

Backend* make_script_backend(KeyScript script, HeadlessOptions options) {
  return new ScriptBackend(std::move(script), options);
}

void console_open_headless(KeyScript script, HeadlessOptions options) {
  console_open_with(make_script_backend(std::move(script), options));
}

}  // namespace console
