/*
 * Writes a whole buffer by repeating write on what is left, sleeping in poll while the descriptor
 * is full.
 */
#include "write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

int write_all(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put > 0) {
      p += put;
      n -= static_cast<size_t>(put);
    } else if (put == 0) {
      return EIO;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd pf{fd, POLLOUT, 0};
      // An interrupted poll is no failure: the loop tries the write again, which shows whether
      // there is room.
      if (poll(&pf, 1, -1) < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

void write_stdout_all(const char* bytes, size_t n) { write_all(STDOUT_FILENO, bytes, n); }

}  // namespace console
