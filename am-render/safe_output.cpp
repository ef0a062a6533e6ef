// The temporary, the rename and the old file's mode come from dosfs's AtomicFile, which
// CONFIG and the application files use too; this adds the refusal of what is not a
// regular file, a FILE* to write through, messages with errno's words, and the walk to a
// file's folder that never leaves the output folder.
#include "safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfs.h"
#include "printable_name.h"

namespace safe_output {
namespace {

constexpr size_t kMaxTempPath = 4096;
char temp_in_progress[kMaxTempPath + 1];
int temp_folder_in_progress = AT_FDCWD;  // what temp_in_progress is a name in

void set_in_progress(const dosfs::AtomicFile& f) {
  if (f.temp_path.size() > kMaxTempPath) return;  // no such paths; the handler just misses it
  temp_folder_in_progress = f.dir_fd >= 0 ? f.dir_fd : AT_FDCWD;
  std::memcpy(temp_in_progress, f.temp_path.c_str(), f.temp_path.size() + 1);
}

// What the existing `name` (from `at`) is when it is not a regular file the write may
// replace; "" when it is one, or when there is nothing of that name yet.
std::string not_replaceable(int at, const std::string& name) {
  struct stat st;
  if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
  if (S_ISLNK(st.st_mode) && fstatat(at, name.c_str(), &st, 0) != 0)
    return "a symbolic link to nothing";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

// errno's words for a failed write; when errno says nothing, the system's words for the
// DOS error the file services gave.
std::string reason(int err, dosfs::DosError e) {
  if (err != 0) return std::strerror(err);
  return dos_error_words(e);
}

// Starts `f` by `create`, with its temporary recorded for the signal handler in the same
// step. A folder that takes no new file is a failure: the fallback that rewrites the old
// file in place would give up the promise that it stays whole.
bool start(dosfs::AtomicFile& f, const std::string& shown,
           const std::function<dosfs::DosError()>& create, std::string& error) {
  TerminationHeld held;
  errno = 0;
  dosfs::DosError e = create();
  if (e == dosfs::kOk && f.in_place) {
    dosfs::atomic_abort(f);
    e = dosfs::kAccessDenied;
    errno = EACCES;
  }
  if (e != dosfs::kOk) {
    error = "cannot create " + shown + ": " + reason(errno, e);
    return false;
  }
  set_in_progress(f);
  return true;
}

// Writes the started `f` through a FILE* and commits it; on failure the temporary goes.
bool write_and_commit(dosfs::AtomicFile& f, const std::string& shown, const Writer& write,
                      std::string& error) {
  int fd = dup(f.fd);
  FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out && fd >= 0) close(fd);
  std::string why;
  errno = 0;
  bool ok = out && write(out, why);
  int err = ok ? 0 : errno;  // a failed fwrite leaves the write's errno (ENOSPC, EFBIG)
  if (out && (std::fflush(out) != 0 || std::ferror(out)) && ok) ok = false, err = errno;
  if (out && std::fclose(out) != 0 && ok) ok = false, err = errno;
  dosfs::DosError e = dosfs::kOk;
  if (ok) {
    errno = 0;
    e = dosfs::atomic_commit(f);  // flushes to the disk, then renames
    if (e != dosfs::kOk) ok = false, err = errno;
  }
  if (!ok) {
    dosfs::atomic_abort(f);
    error = "cannot write " + shown + ": " + (err != 0 ? std::strerror(err) : !why.empty() ? why : reason(0, e));
  }
  temp_in_progress[0] = '\0';
  return ok;
}

// Opens the folder `name` in `at`, made when missing, never through a symbolic link.
// -1 with a message in `error` (the folder shown as `shown`).
int open_folder(int at, const std::string& name, const std::string& shown, std::string& error) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  if (name.empty() || name == "." || name == "..") {  // the same folder or one above: no step in
    error = "will not write into " + shown + ": it is not a folder inside";
    return -1;
  }
  int fd = openat(at, name.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && (mkdirat(at, name.c_str(), 0777) == 0 || errno == EEXIST))
    fd = openat(at, name.c_str(), kFlags);
  if (fd >= 0) return fd;
  const int err = errno;
  struct stat st;
  if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    error = "will not write into " + shown + ": it is a symbolic link";
  else if (err == ENOTDIR)
    error = "cannot make the folder " + shown + ": a file has its name";
  else
    error = "cannot make the folder " + shown + ": " + std::strerror(err);
  return -1;
}

}  // namespace

TerminationHeld::TerminationHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kTerminatingSignals) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &saved_);
}

TerminationHeld::~TerminationHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void remove_temporary_in_progress() {
  if (temp_in_progress[0]) unlinkat(temp_folder_in_progress, temp_in_progress, 0);
}

bool write_file(const std::string& path, const Writer& write, std::string& error) {
  const std::string shown = am_render::printable_name(path);
  std::string what = not_replaceable(AT_FDCWD, path);
  if (!what.empty()) {
    error = "will not replace " + shown + ": it is " + what + ", not a regular file";
    return false;
  }
  dosfs::AtomicFile f;
  if (!start(f, shown, [&] { return dosfs::atomic_create(f, path); }, error)) return false;
  return write_and_commit(f, shown, write, error);
}

bool write_file_under(const std::string& root, const std::string& name, const Writer& write,
                      std::string& error) {
  const std::string path = root + "/" + name;
  int dir = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    error = "cannot write " + am_render::printable_name(path) + ": " + std::strerror(errno);
    return false;
  }
  size_t at = 0;
  for (size_t slash; dir >= 0 && (slash = name.find('/', at)) != std::string::npos;) {
    const std::string shown = am_render::printable_name(root + "/" + name.substr(0, slash));
    int next = open_folder(dir, name.substr(at, slash - at), shown, error);
    close(dir);
    dir = next;
    at = slash + 1;
  }
  if (dir < 0) return false;
  const std::string file = name.substr(at);
  struct stat st;
  if (fstatat(dir, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    close(dir);  // a link of the file's own name is written through, as everywhere
    return write_file(path, write, error);
  }
  const std::string shown = am_render::printable_name(path);
  std::string what = not_replaceable(dir, file);
  bool ok = what.empty();
  if (!ok) error = "will not replace " + shown + ": it is " + what + ", not a regular file";
  dosfs::AtomicFile f;
  ok = ok && start(f, shown, [&] { return dosfs::atomic_create_at(f, dir, file); }, error);
  close(dir);  // the file holds a descriptor of its own
  return ok && write_and_commit(f, shown, write, error);
}

std::string dos_error_words(int dos_error) {
  switch (dos_error) {
    case dosfs::kFileNotFound:
    case dosfs::kPathNotFound: return std::strerror(ENOENT);
    case dosfs::kTooManyOpenFiles: return std::strerror(EMFILE);
    case dosfs::kAccessDenied: return std::strerror(EACCES);
    case dosfs::kDiskReadError: return std::strerror(EIO);
    default: return "DOS error " + std::to_string(dos_error);
  }
}

}  // namespace safe_output
