// Signals: the handlers only record; the console's main flow acts at its next operation.
// Fatal signals restore the terminal with async-signal-safe calls and are raised again.
#pragma once

#include <csignal>

namespace console {

// Set by every handler, so the console can look for a signal with one load.
extern volatile sig_atomic_t g_signal_arrived;

// Installs the handlers (once). `emergency_restore` runs from a fatal signal's handler.
void signals_install(void (*emergency_restore)());
// The terminating signal recorded (SIGTERM, SIGHUP, SIGQUIT), or 0; cleared by reading.
int signals_take_terminating();
// True when SIGINT came since the last call.
bool signals_take_interrupt();

}  // namespace console
