/*
 * Saves standard input to a temporary file and hands back its path, and deletes that file on
 * request. Both functions work on copy_path, where an empty string means there is nothing to
 * delete.
 */
#include "am_render_stdin.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "safe_output.h"
#include "write_all.h"

namespace am_render {
namespace {

constexpr size_t kMaxPath = 4096;
constexpr size_t kCopyChunk = 64 * 1024;
char copy_path[kMaxPath + 1];  // a plain array, for the signal handler

}  // namespace

bool copy_stdin(std::string& path, std::string& error) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/am-render-stdin.XXXXXX";
  // A longer pattern would overflow copy_path, which holds kMaxPath characters and the terminator.
  if (pattern.size() > kMaxPath) pattern = "/tmp/am-render-stdin.XXXXXX";
  int fd;
  {
    // The copy is made and its name is where the signal handler looks in one step.
    safe_output::TerminationHeld held;
    std::memcpy(copy_path, pattern.c_str(), pattern.size() + 1);
    fd = mkstemp(copy_path);
    if (fd < 0) {
      error = std::string("cannot make a copy of standard input: ") + std::strerror(errno);
      // Without this the leftover pattern would look like a file to remove.
      copy_path[0] = '\0';
      return false;
    }
  }
  char buf[kCopyChunk];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = std::string("cannot read standard input: ") + std::strerror(errno);
    if (n <= 0) break;
    if (int failed = console::write_all(fd, buf, static_cast<size_t>(n))) {
      error = std::string("cannot make a copy of standard input: ") + std::strerror(failed);
      break;
    }
  }
  // A failed close can mean lost data, but an earlier error is the one reported.
  if (close(fd) != 0 && error.empty())
    error = std::string("cannot make a copy of standard input: ") + std::strerror(errno);
  if (!error.empty()) {
    remove_stdin_copy();
    return false;
  }
  path = copy_path;
  return true;
}

void remove_stdin_copy() {
  if (copy_path[0]) unlink(copy_path);
  // Cleared so that a second call does nothing.
  copy_path[0] = '\0';
}

}  // namespace am_render
