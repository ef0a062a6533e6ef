// The key modes on a real pseudo-terminal: which typed control characters reach the
// program as bytes and which the terminal takes as its suspend character.
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "pty_pair.h"
#include "terminal_modes.h"

namespace {

constexpr char kCtrlC = 0x03, kCtrlBackslash = 0x1c, kCtrlX = 0x18, kCtrlZ = 0x1a;
constexpr int kReadWaitMs = 100;

using testing_support::PtyPair;

// Types each of `keys` on the keyboard end, one at a time, and returns what the program's
// end reads of them.
std::string typed_through(const PtyPair& pty, const std::string& keys) {
  std::string got;
  for (char key : keys) {
    EXPECT_EQ(write(pty.master, &key, 1), 1);
    pollfd p{pty.slave, POLLIN, 0};
    char byte;
    if (poll(&p, 1, kReadWaitMs) == 1 && read(pty.slave, &byte, 1) == 1) got += byte;
  }
  return got;
}

struct ModesCase {
  const char* name;
  bool job_control;
  bool user_isig;     // the user's own modes have signal characters on
  cc_t user_suspend;  // and this suspend character (_POSIX_VDISABLE: none)
  std::string reaches;  // of Ctrl+C, Ctrl+\, Ctrl+Z, Ctrl+X
};

TEST(TerminalModes, OnlyTheSuspendCharacterIsTakenByTheTerminal) {
  const ModesCase cases[] = {
      {"controlling terminal: Ctrl+Z suspends, Ctrl+C and Ctrl+\\ are bytes", true, true,
       kCtrlZ, {kCtrlC, kCtrlBackslash, kCtrlX}},
      {"the user's own suspend character", true, true, kCtrlX, {kCtrlC, kCtrlBackslash, kCtrlZ}},
      {"suspend switched off by the user", true, true, _POSIX_VDISABLE,
       {kCtrlC, kCtrlBackslash, kCtrlZ, kCtrlX}},
      {"signal characters switched off by the user", true, false, kCtrlZ,
       {kCtrlC, kCtrlBackslash, kCtrlZ, kCtrlX}},
      {"not the controlling terminal: every key a byte", false, true, kCtrlZ,
       {kCtrlC, kCtrlBackslash, kCtrlZ, kCtrlX}},
  };
  for (const ModesCase& c : cases) {
    SCOPED_TRACE(c.name);
    PtyPair pty;
    ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
    termios user{};
    ASSERT_EQ(console::modes_get(pty.slave, user), 0);
    if (c.user_isig) {
      user.c_lflag |= ISIG;
    } else {
      user.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    user.c_cc[VINTR] = kCtrlC;
    user.c_cc[VQUIT] = kCtrlBackslash;
    user.c_cc[VSUSP] = c.user_suspend;
    ASSERT_EQ(console::modes_set(pty.slave, TCSANOW, console::key_modes(user, c.job_control)), 0);
    EXPECT_EQ(typed_through(pty, {kCtrlC, kCtrlBackslash, kCtrlZ, kCtrlX}), c.reaches);
  }
}

}  // namespace
