// The terminal backend: mirrors the screen model onto the controlling terminal and reads
// the keyboard from it (or from redirected standard input).
//
// On entry it saves the terminal's modes, puts the key terminal in raw mode, switches to
// the alternate screen and turns autowrap off; restore() undoes each change in reverse
// order. It owns SIGWINCH (repaint at the new size) and SIGTSTP/SIGCONT (put the terminal
// back, stop, and on continuing enter raw mode again and repaint everything); their
// handlers only record. Environment: TERM and COLORTERM choose the colour depth, ESCDELAY
// (ms) the Escape timeout, AM_BLINK=off shows blinking cells steadily.
#pragma once

#include "backend.h"

namespace console {

// A backend on /dev/tty, or nullptr when there is no controlling terminal (or one is
// already open).
Backend* make_terminal_backend();

// The signals the terminal backend owns. Handlers only set a bit and write a byte to a
// pipe, so a poll that includes wake_fd() returns when one arrives.
namespace terminal_signals {
constexpr int kResized = 1, kStopRequested = 2, kContinued = 4;
// Installs the handlers for SIGWINCH, SIGTSTP and SIGCONT, keeping the previous ones.
bool install();
// Puts the previous handlers back.
void uninstall();
// The read end of the wake-up pipe.
int wake_fd();
// The signals recorded since the last call (0 at once when none: no system call).
int take();
// Stops the process as SIGTSTP would by default; returns once it is continued.
void stop_self();
}  // namespace terminal_signals

}  // namespace console
