// write_all: every byte reaches the descriptor, in order, through signals, short writes and
// a full non-blocking pipe; a failure comes back as its errno.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "write_all.h"

using console::write_all;

namespace {

constexpr size_t kBytes = 1 << 20;  // far more than a pipe holds (64 KiB on Linux)

std::string pattern() {
  std::string s(kBytes, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

// Reads everything from `fd` until end of file, slowly, so the writer finds the pipe full.
std::string drain_slowly(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
    usleep(20);
  }
}

std::atomic<int> g_interrupts{0};
extern "C" void count_interrupt(int) { g_interrupts.fetch_add(1); }

TEST(WriteAll, AFullNonBlockingPipeIsWaitedOnNotCut) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  const std::string sent = pattern();
  std::string got;
  std::thread reader([&] { got = drain_slowly(fds[0]); });
  EXPECT_EQ(write_all(fds[1], sent.data(), sent.size()), 0);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
}

// A signal without SA_RESTART cuts a blocked write short (a short count, or EINTR when
// nothing went yet); the rest still goes out.
TEST(WriteAll, SignalsDuringABlockedWriteLoseNothing) {
  struct sigaction sa {}, previous {};
  sa.sa_handler = count_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  ASSERT_EQ(sigaction(SIGURG, &sa, &previous), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string sent = pattern();
  std::string got;
  std::atomic<bool> done{false};
  const pthread_t writer = pthread_self();
  g_interrupts = 0;
  std::thread reader([&] { got = drain_slowly(fds[0]); });
  std::thread interrupter([&] {
    while (!done) {
      pthread_kill(writer, SIGURG);
      usleep(200);
    }
  });
  EXPECT_EQ(write_all(fds[1], sent.data(), sent.size()), 0);
  done = true;
  interrupter.join();
  close(fds[1]);
  reader.join();
  close(fds[0]);
  sigaction(SIGURG, &previous, nullptr);
  EXPECT_GT(g_interrupts.load(), 0);
  EXPECT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent);
}

TEST(WriteAll, AFailureIsItsErrno) {
  void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(write_all(fds[1], "x", 1), EPIPE);
  close(fds[1]);
  EXPECT_EQ(write_all(fds[1], "x", 1), EBADF);
  EXPECT_EQ(write_all(fds[1], "", 0), 0);  // nothing to write: no call at all
  signal(SIGPIPE, previous);
}

}  // namespace
