// Files written whole or not at all: the data goes to a hidden temporary file beside the
// target, which is flushed and renamed over the target only when every write has
// succeeded. A crash, a full disk or an error path leaves the old file as it was.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosfs.h"
#include "write_all.h"

namespace dosfs {

AtomicFile::~AtomicFile() { atomic_abort(*this); }

namespace {

constexpr int kTempAttempts = 100;       // O_EXCL collisions tolerated before giving up
constexpr size_t kTempStemChars = 32;    // of the target's name, kept in the temporary's
constexpr size_t kTempRandomChars = 8;
constexpr size_t kCrLfChunk = 4096;      // bytes converted per write by write_text_file

// A well-mixed 64-bit value (splitmix64), for temporary names nobody else picks.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A fresh random-looking suffix; O_EXCL, not the randomness, is what rules out a clash.
std::string random_suffix() {
  static uint64_t counter = 0;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t x = mix(static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 32) ^
                   (static_cast<uint64_t>(getpid()) << 16) ^ mix(++counter));
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (size_t i = 0; i < kTempRandomChars; ++i) {
    out += kChars[x % (sizeof kChars - 1)];
    x /= (sizeof kChars - 1);
  }
  return out;
}

// The host path that the commit replaces: `name`, or the file a symlink of that name
// points to (so the link stays a link). 5 for what a create could not write: a directory,
// a device or FIFO, or a file without write permission.
// With LinkPolicy::replace a symlink of that name is itself the target: the commit puts the
// new file where the link was and never writes through it.
DosError target_path(const std::string& name, LinkPolicy links, std::string& target) {
  target = name;
  if (name.back() == '/') return kAccessDenied;
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return kOk;  // a new file
  if (S_ISLNK(st.st_mode)) {
    if (links == LinkPolicy::replace) return kOk;
    char* real = realpath(name.c_str(), nullptr);
    if (real == nullptr) return kOk;  // dangling: the link is replaced by the file
    target = real;
    std::free(real);
    if (stat(target.c_str(), &st) != 0) return kOk;
  }
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  if (access(target.c_str(), W_OK) != 0) return dos_error_from_errno(errno, false);
  return kOk;
}

// Flushes the directory entry of a rename. Some file systems refuse fsync on a directory;
// by then the new file is in place, so that is not a failure of the write.
void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The fallback for a folder that takes no new file: the existing, writable target is
// opened to be rewritten in place at commit. False when it cannot be (then the failure to
// create the temporary stands). Never through a link: `target` is a real path here.
bool open_in_place(AtomicFile& f, const std::string& target) {
  int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  f.fd = fd;
  f.target = target;
  f.temp_path.clear();
  f.error = kOk;
  f.in_place = true;
  f.held.clear();
  return true;
}

// Commit of an in-place rewrite: truncate, write, fsync, close.
DosError commit_in_place(AtomicFile& f) {
  DosError e = f.error;
  if (e == kOk && ftruncate(f.fd, 0) != 0) e = dos_write_error_from_errno(errno);
  if (e == kOk) {
    int err = console::write_all(f.fd, f.held.data(), f.held.size());
    if (err != 0) e = dos_write_error_from_errno(err);
  }
  if (e == kOk && fsync(f.fd) != 0) e = dos_write_error_from_errno(errno);
  int fd = f.fd;
  f.fd = -1;
  if (close(fd) != 0 && e == kOk) e = dos_write_error_from_errno(errno);
  atomic_abort(f);
  return e;
}

// The part of a target's name that its temporary keeps: at most kTempStemChars bytes,
// never cut inside a UTF-8 sequence (some file systems refuse names that are not UTF-8).
std::string temp_stem(const std::string& name) {
  size_t len = std::min(kTempStemChars, name.size());
  while (len > 0 && len < name.size() && (static_cast<unsigned char>(name[len]) & 0xC0) == 0x80)
    --len;
  return name.substr(0, len);
}

// Creates the temporary of the file `name` in the folder `dir` ("" or ending in '/', a
// path from `at`), keeping the old file's mode and owner when `old` is given. 0, or the
// errno of the create that failed (EEXIST when every name tried was taken).
int open_temporary(AtomicFile& f, int at, const std::string& dir, const std::string& name,
                   const struct stat* old) {
  const std::string stem = temp_stem(name);
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    // A leading dot keeps the temporary out of every directory search.
    std::string temp = dir + "." + stem + "." + random_suffix() + "~";
    // Mode 0666 under the umask, as any new file; a replaced file keeps its own mode, and
    // its owner where we may give it (as rewriting it in place would).
    int fd = openat(at, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (old) {
      if (fchown(fd, old->st_uid, old->st_gid) != 0) {
        // not ours to give away: the new file stays ours, as the rename makes it
      }
      fchmod(fd, old->st_mode & 0777);
    }
    f.fd = fd;
    f.temp_path = temp;
    f.error = kOk;
    return 0;
  }
  return EEXIST;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

DosError atomic_create(AtomicFile& f, const std::string& name, LinkPolicy links) {
  atomic_abort(f);
  if (name.empty() || name.find('\0') != std::string::npos) return kPathNotFound;
  std::string target;
  DosError e = target_path(name, links, target);
  if (e != kOk) return e;
  size_t slash = target.rfind('/');
  size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  struct stat old;
  bool replacing = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (links == LinkPolicy::replace && lstat(target.c_str(), &old) == 0 && S_ISLNK(old.st_mode))
    replacing = false;  // the link goes; the new file takes a new file's mode
  const std::string dir = target.substr(0, name_at);
  int err = open_temporary(f, AT_FDCWD, dir, target.substr(name_at), replacing ? &old : nullptr);
  if (err == 0) {
    f.target = target;
    return kOk;
  }
  if (err == EEXIST) return kAccessDenied;
  // A read-only folder holding a writable file: rewrite the file itself, so the answers
  // are not lost (see AtomicFile for what that gives up).
  if ((err == EACCES || err == EPERM) && replacing && open_in_place(f, target)) return kOk;
  return dos_error_for_path(err, dir + "." + temp_stem(target.substr(name_at)));
}

DosError atomic_create_at(AtomicFile& f, int dir_fd, const std::string& name) {
  atomic_abort(f);
  if (name.empty() || name.find('\0') != std::string::npos || name.find('/') != std::string::npos)
    return kPathNotFound;
  struct stat old;
  bool replacing = false;
  if (fstatat(dir_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(old.st_mode)) {
    if (!S_ISREG(old.st_mode)) return kAccessDenied;
    if (faccessat(dir_fd, name.c_str(), W_OK, 0) != 0) return dos_error_from_errno(errno, false);
    replacing = true;
  }
  f.dir_fd = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (f.dir_fd < 0) return dos_error_from_errno(errno, true);
  int err = open_temporary(f, f.dir_fd, "", name, replacing ? &old : nullptr);
  if (err == 0) {
    f.target = name;
    return kOk;
  }
  atomic_abort(f);
  return err == EEXIST ? kAccessDenied : dos_error_from_errno(err, false);
}

DosError atomic_write(AtomicFile& f, const char* data, size_t n) {
  if (f.error != kOk) return f.error;
  if (f.fd < 0) return kInvalidHandle;
  if (f.in_place) {  // held until commit, so the old file stays whole until then
    f.held.append(data, n);
    return kOk;
  }
  int err = console::write_all(f.fd, data, n);
  if (err != 0) f.error = dos_write_error_from_errno(err);
  return f.error;
}

DosError atomic_commit(AtomicFile& f) {
  if (f.fd < 0) return f.error != kOk ? f.error : kInvalidHandle;
  if (f.in_place) return commit_in_place(f);
  DosError e = f.error;
  if (e == kOk && fsync(f.fd) != 0) e = dos_write_error_from_errno(errno);
  int fd = f.fd;
  f.fd = -1;
  if (close(fd) != 0 && e == kOk) e = dos_write_error_from_errno(errno);
  const int at = f.dir_fd >= 0 ? f.dir_fd : AT_FDCWD;
  if (e == kOk && renameat(at, f.temp_path.c_str(), at, f.target.c_str()) != 0)
    e = dos_error_from_errno(errno, false);
  if (e != kOk) {
    atomic_abort(f);
    return e;
  }
  if (f.dir_fd >= 0)
    fsync(f.dir_fd);  // as sync_directory: a refusal is no failure of the write
  else
    sync_directory(directory_of(f.target));
  f.temp_path.clear();  // it is the target now: only the folder is left to close
  atomic_abort(f);
  return kOk;
}

void atomic_abort(AtomicFile& f) {
  if (f.fd >= 0) close(f.fd);
  f.fd = -1;
  if (!f.temp_path.empty()) unlinkat(f.dir_fd >= 0 ? f.dir_fd : AT_FDCWD, f.temp_path.c_str(), 0);
  if (f.dir_fd >= 0) close(f.dir_fd);
  f.dir_fd = -1;
  f.temp_path.clear();
  f.target.clear();
  f.error = kOk;
  f.in_place = false;
  f.held.clear();
  f.held.shrink_to_fit();
}

DosError write_text_file(const std::string& name, const std::string& text, LinkPolicy links) {
  AtomicFile f;
  DosError e = atomic_create(f, name, links);
  if (e != kOk) return e;
  char chunk[kCrLfChunk + 1];  // room for a CR LF pair at the end
  size_t used = 0;
  for (char c : text) {
    if (c == '\n') chunk[used++] = '\r';
    chunk[used++] = c;
    if (used >= kCrLfChunk) {
      atomic_write(f, chunk, used);
      used = 0;
    }
  }
  atomic_write(f, chunk, used);
  return atomic_commit(f);  // returns the first write failure too; the old file stays
}

}  // namespace dosfs
