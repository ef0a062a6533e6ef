// Fuzz input as a file the project's own file services can open: a memory file, named by
// its /proc path (a name with '/' is used as it stands).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"

namespace fuzz {

// An open memory file holding `data`, closed when it goes.
struct MemoryFile {
  int fd = -1;
  explicit MemoryFile(const uint8_t* data, size_t size) {
    fd = memfd_create("fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "memfd_create");
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, data + done, size - done);
      FUZZ_CHECK(n > 0, "write to the memory file");
      done += static_cast<size_t>(n);
    }
  }
  explicit MemoryFile(const std::vector<uint8_t>& data) : MemoryFile(data.data(), data.size()) {}
  ~MemoryFile() { close(fd); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  // The name to open it by.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
};

}  // namespace fuzz
