// The temporary, the rename and the old file's mode come from dosfs's AtomicFile, which
// CONFIG and the application files use too; this adds the refusal of what is not a
// regular file, a FILE* to write through, and messages with errno's words.
#include "safe-output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfs.h"
#include "printable-name.h"

namespace safe_output {
namespace {

constexpr size_t kMaxTempPath = 4096;
char temp_in_progress[kMaxTempPath + 1];

void set_in_progress(const std::string& temp) {
  if (temp.size() > kMaxTempPath) return;  // no such paths; the handler just misses it
  std::memcpy(temp_in_progress, temp.c_str(), temp.size() + 1);
}

// What the existing `path` is when it is not a regular file the write may replace; "" when
// it is one, or when there is nothing of that name yet.
std::string not_replaceable(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "";
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return "a symbolic link to nothing";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a regular file";
}

// errno's words for a failed write, or a DOS error's when errno says nothing.
std::string reason(int err, dosfs::DosError e) {
  if (err != 0) return std::strerror(err);
  return e == dosfs::kAccessDenied ? "access denied" : "DOS error " + std::to_string(e);
}

}  // namespace

const char* temporary_in_progress() { return temp_in_progress; }

bool write_file(const std::string& path, const Writer& write, std::string& error) {
  const std::string shown = am_render::printable_name(path);
  std::string what = not_replaceable(path);
  if (!what.empty()) {
    error = "will not replace " + shown + ": it is " + what + ", not a regular file";
    return false;
  }
  dosfs::AtomicFile f;
  errno = 0;
  dosfs::DosError e = dosfs::atomic_create(f, path);
  if (e != dosfs::kOk) {
    error = "cannot create " + shown + ": " + reason(errno, e);
    return false;
  }
  set_in_progress(f.temp_path);
  int fd = dup(f.fd);
  FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out && fd >= 0) close(fd);
  std::string why;
  errno = 0;
  bool ok = out && write(out, why);
  int err = ok ? 0 : errno;  // a failed fwrite leaves the write's errno (ENOSPC, EFBIG)
  if (out && (std::fflush(out) != 0 || std::ferror(out)) && ok) ok = false, err = errno;
  if (out && std::fclose(out) != 0 && ok) ok = false, err = errno;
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

}  // namespace safe_output
