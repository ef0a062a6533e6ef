#include "signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

namespace console {

volatile sig_atomic_t g_signal_arrived = 0;

namespace {

// The bits the recording handler sets; the terminal's own are kTerminal*.
constexpr int kInterruptBit = 8;
constexpr int kJobSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kJobSignalCount = sizeof kJobSignals / sizeof kJobSignals[0];
constexpr size_t kDrainBytes = 64;

std::atomic<int> g_bits{0};
std::atomic<int> g_terminating{0};  // the signal number, first one wins
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free flags");
std::atomic<void (*)()> g_emergency_restore{nullptr};
int g_pipe[2] = {-1, -1};
struct sigaction g_job_previous[kJobSignalCount];
bool g_job_installed = false;
bool g_installed = false;

// The signals whose default action ends the process and that the console does not act on
// itself: the terminal is put back in the handler, then the signal ends the process.
const int kFatalSignals[] = {
    SIGSEGV, SIGABRT, SIGBUS,  SIGFPE, SIGILL, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGSYS,  SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
const int kRecordedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void wake() {
  if (g_pipe[1] < 0) return;
  char byte = 0;
  ssize_t r = write(g_pipe[1], &byte, 1);  // a full pipe already wakes the poll
  (void)r;
}

// Records the signal and wakes the poll; nothing else.
extern "C" void on_signal(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGINT:
      g_bits.fetch_or(kInterruptBit);
      g_signal_arrived = 1;
      break;
    case SIGWINCH:
      g_bits.fetch_or(kTerminalResized);
      break;
    case SIGTSTP:
      g_bits.fetch_or(kTerminalStopRequested);
      break;
    case SIGCONT:
      g_bits.fetch_or(kTerminalContinued);
      break;
    default: {  // SIGTERM, SIGHUP, SIGQUIT
      int none = 0;
      g_terminating.compare_exchange_strong(none, sig);
      g_signal_arrived = 1;
    }
  }
  wake();
  errno = saved_errno;
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

extern "C" void on_fatal(int sig) {
  if (void (*restore)() = g_emergency_restore.load()) restore();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  unblock(sig);  // the pending signal ends the process here (a fault ends it on return)
}

struct sigaction action(void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  // One handler at a time: the recording ones never nest, a fatal one restores once.
  sigfillset(&sa.sa_mask);
  sa.sa_flags = flags;
  return sa;
}

bool make_pipe() {
  if (g_pipe[0] >= 0) return true;
  if (pipe(g_pipe) != 0) return false;
  for (int fd : g_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

void signals_install() {
  if (g_installed) return;
  g_installed = true;
  make_pipe();
  sigset_t handled;
  sigemptyset(&handled);
  // A wait sees these through the wake-up pipe, whether a call restarts or not. Without
  // SA_RESTART a slow call they come in fails with EINTR, which the console's writes and
  // reads retry (write_all, the key reads, the text reader), so nothing is lost.
  struct sigaction recorded = action(on_signal, 0);
  for (int sig : kRecordedSignals) {
    sigaction(sig, &recorded, nullptr);
    sigaddset(&handled, sig);
  }
  struct sigaction fatal = action(on_fatal, static_cast<int>(SA_RESETHAND));
  for (int sig : kFatalSignals) {
    sigaction(sig, &fatal, nullptr);
    sigaddset(&handled, sig);
  }
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    sigaction(sig, &fatal, nullptr);
    sigaddset(&handled, sig);
  }
#endif
  // A background job that reads or shows on the terminal is stopped until it is in the
  // foreground, as by default, even when the parent ignored these: it must not take the
  // terminal from the job that has it.
  for (int sig : {SIGTTIN, SIGTTOU}) {
    signal(sig, SIG_DFL);
    sigaddset(&handled, sig);
  }
  for (int sig : kJobSignals) sigaddset(&handled, sig);
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
  // A write to a closed pipe fails with EPIPE, and every writer goes on without it.
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes the write that passes it fail (EFBIG, a disk write error)
  // instead of killing the program with the terminal still raw.
  signal(SIGXFSZ, SIG_IGN);
}

void signals_set_emergency_restore(void (*restore)()) { g_emergency_restore.store(restore); }

namespace {

// After a take: the flag stays up while a break or a terminating signal is still recorded.
void refresh_arrived() {
  g_signal_arrived = (g_bits.load() & kInterruptBit) != 0 || g_terminating.load() != 0;
}

}  // namespace

int signals_take_terminating() {
  int sig = g_terminating.exchange(0);
  refresh_arrived();
  return sig;
}

int signals_terminating() { return g_terminating.load(); }

bool signals_take_interrupt() {
  bool hit = (g_bits.fetch_and(~kInterruptBit) & kInterruptBit) != 0;
  refresh_arrived();
  return hit;
}

void signals_note_hangup() {
  int none = 0;
  g_terminating.compare_exchange_strong(none, SIGHUP);
  g_signal_arrived = 1;
}

[[noreturn]] void signals_end_by(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);
}

int signals_wake_fd() { return g_pipe[0]; }

void signals_drain_wake() {
  if (g_pipe[0] < 0) return;
  char buf[kDrainBytes];
  while (read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

bool terminal_signals_install() {
  if (g_job_installed) return true;
  if (!make_pipe()) return false;
  // SA_RESTART: a resize or a stop that comes during a read or write of the terminal
  // restarts it (a write cut short after some bytes goes on in write_all).
  struct sigaction sa = action(on_signal, SA_RESTART);
  for (int i = 0; i < kJobSignalCount; ++i) sigaction(kJobSignals[i], &sa, &g_job_previous[i]);
  g_job_installed = true;
  return true;
}

void terminal_signals_uninstall() {
  if (!g_job_installed) return;
  for (int i = 0; i < kJobSignalCount; ++i) sigaction(kJobSignals[i], &g_job_previous[i], nullptr);
  g_job_installed = false;
}

int terminal_signals_take() {
  constexpr int kMine = kTerminalResized | kTerminalStopRequested | kTerminalContinued;
  if ((g_bits.load(std::memory_order_relaxed) & kMine) == 0) return 0;
  return g_bits.fetch_and(~kMine) & kMine;
}

namespace {

// Stops the process by `sig`'s default action, sent by `send`, and returns once it is
// continued: true then, false when it did not stop (the system never stops an orphaned
// process group). A signal that ends the program and comes while it is stopped is acted on
// as soon as it is continued (a shell's kill and timeout continue the job they end).
bool stop_by(int sig, void (*send)(int)) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction own;
  sigaction(sig, &dfl, &own);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigset_t old;
  sigprocmask(SIG_UNBLOCK, &set, &old);
  g_bits.fetch_and(~kTerminalContinued);
  if (!g_signal_arrived) send(sig);  // one that came meanwhile is acted on instead
  const bool stopped = (g_bits.fetch_and(~kTerminalContinued) & kTerminalContinued) != 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  sigaction(sig, &own, nullptr);
  return stopped;
}

void raise_signal(int sig) { raise(sig); }
// The whole job stops, as when the system stops a background job that uses the terminal.
void signal_group(int sig) { kill(0, sig); }

}  // namespace

bool terminal_signals_stop_self() { return stop_by(SIGTSTP, raise_signal); }

bool terminal_signals_stop_for_terminal() { return stop_by(SIGTTOU, signal_group); }

}  // namespace console
