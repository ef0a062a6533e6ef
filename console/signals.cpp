#include "signals.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace console {

volatile sig_atomic_t g_signal_arrived = 0;

namespace {

volatile sig_atomic_t g_terminating = 0;
volatile sig_atomic_t g_interrupt = 0;
void (*g_emergency_restore)() = nullptr;
bool g_installed = false;

extern "C" void on_interrupt(int) {
  g_interrupt = 1;
  g_signal_arrived = 1;
}
extern "C" void on_terminating(int sig) {
  g_terminating = sig;
  g_signal_arrived = 1;
}

extern "C" void on_fatal(int sig) {
  if (g_emergency_restore) g_emergency_restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;  // no SA_RESTART: a wait is interrupted and the flag seen at once
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void signals_install(void (*emergency_restore)()) {
  g_emergency_restore = emergency_restore;
  if (g_installed) return;
  g_installed = true;
  install(SIGINT, on_interrupt, 0);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) install(sig, on_terminating, 0);
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) install(sig, on_fatal, SA_RESETHAND);
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes the write that passes it fail (EFBIG, a disk write error)
  // instead of killing the program with the terminal still raw.
  signal(SIGXFSZ, SIG_IGN);
}

int signals_take_terminating() {
  g_signal_arrived = g_interrupt;
  int sig = g_terminating;
  g_terminating = 0;
  return sig;
}

bool signals_take_interrupt() {
  bool hit = g_interrupt != 0;
  g_interrupt = 0;
  g_signal_arrived = g_terminating;
  return hit;
}

}  // namespace console
