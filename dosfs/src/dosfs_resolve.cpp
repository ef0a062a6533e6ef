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

bool file_exists(const std::string& name) { return name_info(name).kind == NameKind::file; }

NameInfo name_info(const std::string& name) {
  NameInfo info;
  std::string path;
  if (resolve_name(name, path) != kOk) return info;
  struct stat st;
  info.link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (stat(path.c_str(), &st) != 0) return info;
  if (S_ISREG(st.st_mode))
    info.kind = NameKind::file;
  else if (S_ISDIR(st.st_mode))
    info.kind = NameKind::directory;
  else if (S_ISFIFO(st.st_mode))
    info.kind = NameKind::fifo;
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    info.kind = NameKind::device;
  else if (S_ISSOCK(st.st_mode))
    info.kind = NameKind::socket;
  else
    info.kind = NameKind::other;
  return info;
}

}  // namespace dosfs
