// What a program that draws without a terminal needs (am-render): the console opened on a
// script of keys on a virtual clock, so that no delay costs any time and nothing is shown;
// the screen it draws, read through video_memory() (cells, mode, cursor: video_memory.h);
// the VGA palette and the colour depth of this process's terminal (vga_palette.h); and
// write_all, the one write of a whole buffer to a descriptor (write_all.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conio.h"
#include "screen.h"
#include "vga_palette.h"
#include "video_memory.h"
#include "write_all.h"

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

// Opens the console headless on `script`: its keys (a string of them through text()) come
// at their virtual times, and the clock jumps straight to the next step; after the last
// one the key source has ended, as redirected input ends (getch, conio.h). The console
// starts as console_open leaves it: mode 3, cleared, light grey on black.
void console_open_headless(KeyScript script = {}, HeadlessOptions options = {});

}  // namespace console
