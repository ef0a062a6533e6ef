// A pseudo-terminal pair: the program's end (slave) and the keyboard's and screen's
// (master). It is not the test's controlling terminal, so a suspend character typed on it
// stops no one and a resize signals no one. Both ends close with the helper.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace testing_support {

struct PtyPair {
  int master = -1, slave = -1;
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~PtyPair() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
};

}  // namespace testing_support
