// Signals, one mechanism for all of them: a handler only records the signal in a bit and
// writes a byte to a pipe, so a wait that polls signals_wake_fd() returns the moment one
// comes and the console's main flow acts on it there (or at its next operation when it is
// busy).
// The signals that end a process and that the console does not act on itself restore the
// terminal with async-signal-safe calls in the handler and are raised again.
#pragma once

#include <csignal>

namespace console {

// Set by the handlers of SIGINT, SIGTERM, SIGHUP and SIGQUIT (and by a noted hang-up), so
// the console can look for one with one load.
extern volatile sig_atomic_t g_signal_arrived;

// Installs every handler (once), before any terminal is taken: SIGINT is a break; SIGTERM,
// SIGHUP and SIGQUIT end the program at its next operation or wait; every other signal
// whose default action ends the process (SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
// SIGXCPU, SIGSYS, SIGTRAP, SIGPWR, SIGIO, SIGSTKFLT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
// SIGILL and the real-time signals) restores the terminal and ends the process by that same
// signal at once. All of them are unblocked, whatever the parent left blocked or ignored;
// SIGTTIN and SIGTTOU get their default (a background job waits to be in the foreground);
// SIGPIPE and SIGXFSZ are ignored, so such a write fails with an error the writer handles.
void signals_install();
// The restore that a fatal signal's handler runs (async-signal-safe); nullptr for none.
void signals_set_emergency_restore(void (*restore)());
// The terminating signal recorded (SIGTERM, SIGHUP, SIGQUIT), or 0; cleared by reading.
int signals_take_terminating();
// The same, left recorded.
int signals_terminating();
// True when SIGINT came since the last call.
bool signals_take_interrupt();
// The terminal is gone: the program ends as SIGHUP would end it.
void signals_note_hangup();
// Ends the process by `sig`'s default action, so its parent sees it killed by that signal
// (with status 128 + sig should the signal not end it).
[[noreturn]] void signals_end_by(int sig);
// The read end of the wake-up pipe (-1 before any install).
int signals_wake_fd();
// Empties the wake-up pipe after a poll saw it readable. The bits stay the truth.
void signals_drain_wake();

// The signals the terminal backend owns, on the same bits and pipe.
constexpr int kTerminalResized = 1, kTerminalStopRequested = 2, kTerminalContinued = 4;
// Installs the handlers for SIGWINCH, SIGTSTP and SIGCONT, keeping the previous ones.
bool terminal_signals_install();
// Puts the previous handlers back.
void terminal_signals_uninstall();
// The signals recorded since the last call (0 at once when none: no system call).
int terminal_signals_take();
// Stops the process as SIGTSTP would by default; returns once it is continued: true then,
// false when it did not stop (an orphaned process group, which the system never stops).
// None is sent when a signal that ends the program or breaks has come: it is acted on first.
bool terminal_signals_stop_self();
// The same by SIGTTOU to the whole process group, as the system stops a background job
// that would use the terminal: the shell shows the job stopped until it is in the
// foreground. The terminal is not touched before it.
bool terminal_signals_stop_for_terminal();

}  // namespace console
