// Find by mask: the DOS find-first / find-next over a POSIX directory.
//
// A search reads the directory twice. The first pass only notes the valid 8.3 names that
// could equal an alias (those holding '~'); the second lists the files in readdir order and
// gives aliases as it goes. Both passes are linear, and what a search holds is its alias
// table, a 16-byte slot per distinct stem of a long name (AliasTable), freed at the end.
// A valid name that comes late in the directory must still keep an earlier alias off its
// name, which is why one pass is not enough. Aliases are given to every listed file,
// matching the mask or not, so a file has the same alias whatever mask finds it.
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "dosfs.h"
#include "dosfs_alias.h"

namespace dosfs {

struct FindState {
  DIR* dir = nullptr;
  std::string mask;
  AliasTable aliases;
  ~FindState() {
    if (dir != nullptr) closedir(dir);
  }
};

DirSearch::DirSearch() = default;
DirSearch::~DirSearch() = default;

namespace {

// Hidden files (and "." and "..") begin with a dot; DOS's plain-file search skipped them.
bool is_hidden(const char* name) { return name[0] == '.'; }

// True for a regular file, or a symlink to one; the entry's type saves a stat when the
// file system gives it.
bool is_regular_entry(DIR* dir, const struct dirent* e) {
#if defined(DT_REG) && defined(DT_LNK) && defined(DT_UNKNOWN)
  if (e->d_type == DT_REG) return true;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
#endif
  struct stat st;
  if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0) return false;  // dangling link, gone
  return S_ISREG(st.st_mode);
}

// The first pass: reserves the valid names an alias must avoid; 0, or the errno when the
// directory cannot be read.
int note_valid_names(DIR* dir, AliasTable& aliases) {
  errno = 0;
  while (const struct dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    if (!is_hidden(name) && std::strlen(name) <= kMaxName83 && is_valid_83(name))
      alias_table_reserve(aliases, name);
    errno = 0;
  }
  return errno;
}

}  // namespace

DosError find_first(const char* mask, DirSearch& search, FoundName& found) {
  return find_first_in(std::string(), mask, search, found);
}

DosError find_first_in(const std::string& dir, const char* mask, DirSearch& search,
                       FoundName& found) {
  find_close(search);
  if (dir.find('\0') != std::string::npos) return kPathNotFound;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return dos_error_from_errno(errno, true);
  search.state.reset(new FindState);
  FindState& s = *search.state;
  s.dir = d;
  s.mask = mask != nullptr ? mask : "";
  if (int err = note_valid_names(d, s.aliases)) {
    find_close(search);
    return dos_error_from_errno(err, true);
  }
  rewinddir(d);
  DosError r = find_next(search, found);
  return r == kNoMoreFiles ? kFileNotFound : r;
}

DosError find_next(DirSearch& search, FoundName& found) {
  if (!search.state || search.state->dir == nullptr) return kNoMoreFiles;
  FindState& s = *search.state;
  char listed[kMaxName83 + 1];
  errno = 0;
  while (const struct dirent* e = readdir(s.dir)) {
    const char* name = e->d_name;
    if (is_hidden(name) || !is_regular_entry(s.dir, e)) {
      errno = 0;
      continue;
    }
    size_t len = std::strlen(name);
    if (len <= kMaxName83 && is_valid_83(std::string(name, len))) {
      std::memcpy(listed, name, len + 1);
    } else if (!alias_table_assign(s.aliases, std::string(name, len), listed)) {
      errno = 0;  // every alias of its stem is taken: not listed
      continue;
    }
    if (mask_matches(s.mask.c_str(), listed)) {
      std::memcpy(found.name, listed, sizeof listed);
      found.host_name.assign(name, len);
      return kOk;
    }
    errno = 0;
  }
  int err = errno;
  find_close(search);
  return err != 0 ? dos_error_from_errno(err, true) : kNoMoreFiles;
}

void find_close(DirSearch& search) { search.state.reset(); }

}  // namespace dosfs
