// The seam between the console core and what provides screen, keyboard, time and standard
// output: the terminal backend (a real tty), the no-terminal one (stream_backend.h) or the
// headless test script (headless_backend.h). The core makes no system call: what it shows,
// rings, writes to standard output or reads goes through here, and signals through
// signals.h. A backend never changes the screen model.
#pragma once

#include <cstdint>
#include <vector>

#include "conio.h"
#include "screen.h"
#include "write_all.h"

namespace console {

// A decoded key with the time (on the backend's clock) it arrived.
struct TimedKey {
  KeyEvent key;
  int64_t at_us = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Microseconds on this backend's clock (monotonic; virtual for the headless backend).
  virtual int64_t now_us() = 0;

  // Appends the keys that have arrived by now, without waiting. Called at every console
  // operation, so it must be cheap: a backend may look at its input at most about once a
  // millisecond.
  virtual void poll_keys(std::vector<TimedKey>& out) = 0;

  // Sleeps until `deadline_us` or until a key arrives, whichever is first, appending any
  // keys. Returns at once when the input has ended. The virtual clock jumps instead.
  virtual void wait_keys(int64_t deadline_us, std::vector<TimedKey>& out) = 0;

  // True when the key source has ended (redirected input at its end, script run out).
  virtual bool input_ended() = 0;

  // True when Ctrl+C came from the keyboard (as opposed to SIGINT) since the last call.
  virtual bool take_break() { return false; }

  // Makes the display show `screen`. `waiting` is true before a wait (delay, getch, a kbhit
  // that waits): the backend must flush then; otherwise it may skip the flush when it
  // flushed only a few milliseconds ago.
  virtual void present(const Screen& screen, bool waiting) = 0;

  // BEL.
  virtual void beep() {}

  // True when standard output is the console's screen, so its bytes go through the
  // console's interpreter; false when it is redirected and bytes go to it unchanged.
  virtual bool stdout_is_screen() = 0;

  // Writes bytes to standard output unchanged: standard output when it is redirected,
  // and the program's last words once the display is restored. Every backend sends them
  // to file descriptor 1 (write_stdout_all), a test's screen included.
  virtual void write_stdout(const char* bytes, size_t n) { write_stdout_all(bytes, n); }

  // Puts the display and the input back as they were. Idempotent.
  virtual void restore() = 0;

  // The same from a fatal-signal handler: async-signal-safe calls only (write_all, tcsetattr).
  virtual void emergency_restore() {}
};

// Installs `backend` as the console's backend (the console takes ownership) and resets the
// console state: mode 3, cleared, light grey on black, empty queue, default handlers.
void console_open_with(Backend* backend);
// The screen model the console draws into.
Screen& console_screen();

}  // namespace console
