// The current directory: get it whole, change it with DOS's error numbers.
#include <cctype>
#include <cerrno>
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

}  // namespace dosfs
