/*
 * Turns three signals into bits that ordinary code collects later. on_signal records a bit in
 * g_pending and writes a byte to a pipe, which wakes a poll on wake_fd; take then empties the pipe
 * and hands over the bits. wake_fd is -1 until install has made the pipe, and uninstall leaves the
 * pipe open for the next install.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "terminal_backend.h"

namespace console {
namespace terminal_signals {
namespace {

constexpr int kSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kDrainBytes = 64;

std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need a lock-free flag");
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[kSignalCount];
bool g_installed = false;

int bit_of(int sig) {
  switch (sig) {
    case SIGWINCH:
      return kResized;
    case SIGTSTP:
      return kStopRequested;
    default:
      return kContinued;
  }
}

// Records the signal and wakes the poll; nothing else.
void on_signal(int sig) {
  // write may change errno, and the interrupted code may be about to read its own.
  const int saved_errno = errno;
  // The bit is set before the byte is written, so whoever the byte wakes finds it.
  g_pending.fetch_or(bit_of(sig));
  if (g_pipe[1] >= 0) {
    char byte = 0;
    ssize_t r = write(g_pipe[1], &byte, 1);  // a full pipe already wakes the poll
    (void)r;
  }
  errno = saved_errno;
}

bool make_pipe() {
  if (g_pipe[0] >= 0) return true;
  if (pipe(g_pipe) != 0) return false;
  for (int fd : g_pipe) {
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the drain loop in take
    // ends once the pipe is empty.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

struct sigaction our_action() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  return sa;
}

}  // namespace

bool install() {
  if (g_installed) return true;
  if (!make_pipe()) return false;
  struct sigaction sa = our_action();
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
  g_installed = true;
  return true;
}

void uninstall() {
  if (!g_installed) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}

int wake_fd() { return g_pipe[0]; }

int take() {
  if (g_pending.load(std::memory_order_relaxed) == 0) return 0;
  char buf[kDrainBytes];
  // Drained before the bits are taken: a signal in between costs at most one needless wake-up. The
  // other way round, its byte could be eaten while its bit waited unseen.
  while (read(g_pipe[0], buf, sizeof buf) > 0) {
  }
  return g_pending.exchange(0);
}

void stop_self() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigset_t old;
  // If SIGTSTP were blocked, raise would only leave it pending and the process would run on.
  sigprocmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &old, nullptr);
  struct sigaction sa = our_action();
  if (g_installed) sigaction(SIGTSTP, &sa, nullptr);
}

}  // namespace terminal_signals
}  // namespace console
