// From a DOS name to the host file it means: the name itself when it exists, else the file
// the directory search lists under that name. DOS matched names without regard to case, so
// "FOO.ANS" finds "foo.ans" when no "FOO.ANS" exists, and an alias finds its long name.
#include <sys/stat.h>

#include "dosfs.h"

namespace dosfs {

DosError resolve_name(const std::string& name, std::string& host_path) {
  host_path = name;
  if (name.empty() || name.find('\0') != std::string::npos) return kFileNotFound;
  if (name.find('/') != std::string::npos) return kOk;
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) return kOk;
  // Only a valid 8.3 name can be listed; anything else is simply not there.
  if (!is_valid_83(name)) return kFileNotFound;
  DirSearch search;
  FoundName found;
  DosError r = find_first("*.*", search, found);
  while (r == kOk) {
    if (equal_ignoring_case(found.name, name)) {
      host_path = found.host_name;
      return kOk;
    }
    r = find_next(search, found);
  }
  return (r == kNoMoreFiles || r == kFileNotFound) ? kFileNotFound : r;
}

bool file_exists(const std::string& name) {
  std::string path;
  if (resolve_name(name, path) != kOk) return false;
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace dosfs
