// The terminal backend: mirrors the screen model onto the controlling terminal and reads
// the keyboard from it (or from redirected standard input). It runs on the descriptors it
// is given (make_terminal_backend_on); make_terminal_backend finds them.
//
// On entry it saves the terminal's modes, puts the key terminal in raw mode, switches to
// the alternate screen and keypad mode where the terminal's terminfo entry has them and
// turns autowrap off; restore() undoes each change in reverse order. It owns SIGWINCH
// (repaint at the new size) and SIGTSTP/SIGCONT (put the terminal back, stop, and on
// continuing enter raw mode again and repaint everything); their handlers only record. The
// terminal's suspend character (Ctrl+Z) stops it as SIGTSTP does. It uses the terminal only
// while its job is the terminal's foreground job: a job in the background sends it nothing
// and changes none of its modes, but waits, stopped, to be brought to the foreground, and a
// signal that ends it meanwhile leaves the terminal as it is. Without a controlling
// terminal (under setsid) no SIGWINCH comes, and it looks at the size itself. Environment:
// TERM (its terminfo entry) and COLORTERM choose the colour depth and the sequences sent
// (terminal_capability.h), ESCDELAY (ms) the Escape timeout, AM_BLINK=off shows blinking
// cells steadily (and the cursor). Where the terminal draws images (AM_GRAPHICS and the
// terminal's answers, graphics_probe.h) and its window holds the picture, the screen is
// drawn as the VGA drew it, in pixels (graphics_presenter.h), else as text; every size
// change chooses again, and leaving takes the pictures off before the terminal's own way
// back.
#pragma once

#include "backend.h"
#include "signals.h"

namespace console {

// The exit status when the terminal cannot show a full screen (TERM unset, dumb, or a
// terminal without cursor addressing).
constexpr int kNoFullScreenExitCode = 1;

// The terminal a backend runs on and where its keys come from.
struct TerminalDescriptors {
  int screen_fd = -1;  // the terminal: what is shown goes here; its modes and size are its
  int key_fd = -1;     // the keys: the terminal (screen_fd, say) or redirected input
  bool keys_from_terminal = false;  // key_fd is the terminal: raw mode, terminal key strings
  bool stdout_is_screen = false;    // standard output goes to this terminal
  // The process's controlling terminal: jobs take turns on it, its suspend character stops
  // the job and SIGWINCH tells of a resize. Any other terminal is this job's alone, every
  // key a byte, and its size is looked at while waiting.
  bool controlling = false;
  bool close_screen_fd = false;  // the backend closes screen_fd when it ends (or fails)
};

// A backend on `fds`, as make_terminal_backend below enters it. nullptr when a terminal
// backend is already open or the terminal's modes cannot be read.
Backend* make_terminal_backend_on(const TerminalDescriptors& fds);

// A backend on the controlling terminal (/dev/tty), or on the terminal of standard input
// and output when there is none (under setsid). nullptr when there is no terminal to take:
// none at all, one already open, or a background job whose standard input and output are
// both elsewhere, which leaves the terminal alone (taking it would stop the job). When the
// terminal it would take cannot show a full screen it writes one line to standard error
// and ends the program with kNoFullScreenExitCode, before touching the terminal; a job in
// the background waits, stopped, to be in the foreground first.
Backend* make_terminal_backend();

}  // namespace console
