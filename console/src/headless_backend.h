// The headless backend: no display; the screen model is read by whoever drives it.
// Keys come from a script on a virtual clock that jumps straight to the next event (tests,
// am-render). A run without a terminal has a backend of its own (stream_backend.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backend.h"

namespace console {

// Keys with the virtual times at which they arrive, and probes that look at the screen at
// a given moment.
class KeyScript {
 public:
  // The time, in milliseconds of virtual time, of the steps added after it.
  KeyScript& at(int64_t ms);
  // Moves the time on by `ms` for the steps added after it.
  KeyScript& after(int64_t ms);
  KeyScript& key(uint8_t ascii);
  KeyScript& ext(uint8_t scan);  // an extended key: 0, then its scan code
  KeyScript& keyless();  // a keyboard event that gives no key (kKeylessEvent)
  KeyScript& text(const std::string& keys);  // one key per byte; '\n' is Enter (13)
  KeyScript& probe(std::function<void(const Screen&)> look);
  KeyScript& ctrl_break();  // Ctrl+C at the keyboard

  struct Step {
    int64_t at_us;
    KeyEvent key;
    std::function<void(const Screen&)> probe;  // set for a probe step
    bool ctrl_break = false;
  };
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
  int64_t now_us_ = 0;
};

struct HeadlessOptions {
  bool stdout_is_screen = true;  // standard output drawn by the console's interpreter
};

// A headless backend with a virtual clock, driven by `script`.
Backend* make_script_backend(KeyScript script, HeadlessOptions options = {});
// Opens the console headless on `script` (tests and tools).
void console_open_headless(KeyScript script = {}, HeadlessOptions options = {});

}  // namespace console
