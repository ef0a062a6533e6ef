// The current directory: get it whole, change it with DOS's error numbers, hold one to
// come back to.
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "dosfs.h"

namespace dosfs {

namespace {

constexpr size_t kFirstPathBuffer = 4096;
constexpr size_t kMaxPathBuffer = 1 << 20;  // getcwd gives up beyond this

// True for "C:" and "C:\ART": a drive letter and a colon, which DOS knew and POSIX has not.
bool is_drive_form(const std::string& dir) {
  return dir.size() >= 2 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':';
}

// How a directory is opened only to be entered again: O_PATH needs no read permission on
// it (a folder of mode 0311 is still entered); elsewhere the search right, or reading.
#if defined(O_PATH)
constexpr int kHoldFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int kHoldFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kHoldFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

void let_go(HeldDirectory& held) {
  if (held.fd >= 0) close(held.fd);
  held.fd = -1;
}

}  // namespace

DosError get_current_directory(std::string& out) {
  std::vector<char> buf(kFirstPathBuffer);
  while (buf.size() <= kMaxPathBuffer) {
    if (getcwd(buf.data(), buf.size()) != nullptr) {
      out.assign(buf.data());
      return kOk;
    }
    if (errno != ERANGE) return dos_error_from_errno(errno, true);
    buf.resize(buf.size() * 2);
  }
  return kPathNotFound;
}

DosError change_directory(const std::string& dir) {
  if (dir.empty()) return kOk;
  if (is_drive_form(dir)) return kInvalidDrive;
  // A NUL inside would cut the name short and name some other directory.
  if (dir.find('\0') != std::string::npos) return kPathNotFound;
  if (chdir(dir.c_str()) == 0) return kOk;
  return dos_error_from_errno(errno, true);
}

HeldDirectory::~HeldDirectory() { let_go(*this); }

DosError hold_current_directory(HeldDirectory& held) {
  let_go(held);
  DosError e = get_current_directory(held.path);
  if (e != kOk) return e;
  // "." is opened whatever the length of the path; a folder that cannot be opened is
  // still held by its path.
  held.fd = open(".", kHoldFlags);
  return kOk;
}

DosError enter_held_directory(const HeldDirectory& held) {
  if (held.fd >= 0) return fchdir(held.fd) == 0 ? kOk : dos_error_from_errno(errno, true);
  if (held.path.empty()) return kPathNotFound;
  return change_directory(held.path);
}

}  // namespace dosfs
