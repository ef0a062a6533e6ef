// DOS text files, read sequentially through one buffer of kReadBlockBytes, so a file of
// any size takes the same memory. Ctrl-Z ends the data: it is seen (text_peek gives 26)
// but never taken, so nothing behind it is ever read.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosfs.h"
#include "dosfs_pack.h"

namespace dosfs {

TextReader::~TextReader() { text_close(*this); }

bool text_refill(TextReader& r) {
  if (r.at_eof || r.error != kOk) return false;
  size_t got = 0;
  if (r.source) {
    DosError e = r.source(r.buffer.data(), r.buffer.size(), got);
    if (e != kOk) {
      r.error = e;
      return false;
    }
  } else {
    if (r.fd < 0) return false;
    ssize_t n;
    while ((n = read(r.fd, r.buffer.data(), r.buffer.size())) < 0 && errno == EINTR) {
    }
    if (n < 0) {
      r.error = dos_read_error_from_errno(errno);
      return false;
    }
    got = static_cast<size_t>(n);
  }
  if (got == 0) {
    r.at_eof = true;
    return false;
  }
  r.pos = 0;
  r.len = got;
  return true;
}

namespace {

bool is_blank_or_control(int c) { return c >= 0 && c <= ' ' && c != kCtrlZ; }

}  // namespace

DosError text_open(TextReader& r, const std::string& name) {
  text_close(r);
  std::string path;
  DosError e = resolve_name(name, path);
  if (e != kOk) return e;
  // Non-blocking so that a FIFO under the name cannot hang the open; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A leading part that is a file, not a folder: the path may go through a pack, and
    // names the whole of the first member of that name.
    const int err = errno;
    std::string pack, member;
    if (err == ENOTDIR && pack_split_path(path, pack, member))
      return text_open_member(r, pack, member);
    return dos_error_for_path(err, path);
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  r.fd = fd;
  r.buffer.resize(kReadBlockBytes);
  return kOk;
}

void text_close(TextReader& r) {
  if (r.fd >= 0) close(r.fd);
  r.fd = -1;
  r.source = nullptr;
  r.buffer.clear();
  r.buffer.shrink_to_fit();
  r.pos = r.len = 0;
  r.at_eof = false;
  r.error = kOk;
}

DosError text_error(const TextReader& r) { return r.error; }

void text_skip_line_end(TextReader& r) {
  if (text_peek(r) != kCR) return;
  ++r.pos;
  if (text_peek(r) == kLF) ++r.pos;
}

void text_skip_line(TextReader& r) {
  while (!text_at_line_end(r)) text_get(r);
  text_skip_line_end(r);
}

void text_skip_bom(TextReader& r) {
  static const unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
  if (text_peek(r) != kBom[0]) return;
  // The first block holds the whole mark unless the file is shorter than it.
  if (r.pos != 0 || r.len < sizeof kBom) return;
  for (size_t i = 0; i < sizeof kBom; ++i)
    if (r.buffer[i] != kBom[i]) return;
  r.pos = sizeof kBom;
}

bool text_looks_utf16(TextReader& r) {
  if (text_peek(r) < 0) return false;
  const unsigned char* ahead = r.buffer.data() + r.pos;
  size_t n = r.len - r.pos;
  if (n >= 2 && ((ahead[0] == 0xFF && ahead[1] == 0xFE) || (ahead[0] == 0xFE && ahead[1] == 0xFF)))
    return true;
  // ASCII as UTF-16 has a NUL beside every character, the line end included.
  for (size_t i = 0; i < n && ahead[i] != kLF; ++i)
    if (ahead[i] == 0) return true;
  return false;
}

std::string text_read_setting(TextReader& r, size_t max) {
  std::string out;
  while (out.size() < max && !text_at_any_line_end(r)) out += static_cast<char>(text_get(r));
  return out;
}

void text_skip_setting_line(TextReader& r) {
  while (!text_at_any_line_end(r)) text_get(r);
  int c = text_peek(r);
  if (c == kLF) {
    ++r.pos;
    return;
  }
  text_skip_line_end(r);
}

DosError text_read_number(TextReader& r, int32_t& value, bool& found) {
  value = 0;
  found = false;
  while (is_blank_or_control(text_peek(r))) text_get(r);
  if (text_at_end(r)) return r.error;
  char digits[kMaxNumberChars];
  size_t n = 0;
  while (n < kMaxNumberChars) {
    int c = text_peek(r);
    if (c <= ' ') break;  // also the end (-1)
    digits[n++] = static_cast<char>(text_get(r));
  }
  if (r.error != kOk) return r.error;
  found = true;
  return parse_dos_integer(digits, n, value) ? kOk : kInvalidNumber;
}

size_t text_read_c_line(TextReader& r, char* buf, size_t size) {
  if (buf == nullptr || size == 0) return 0;
  size_t n = 0;
  while (n + 1 < size) {
    int c = text_get(r);  // -1 at the end and at a Ctrl-Z
    if (c < 0) break;
    if (c == kCR) continue;  // text mode drops every CR
    buf[n++] = static_cast<char>(c);
    if (c == kLF) break;
  }
  buf[n] = '\0';
  return n;
}

}  // namespace dosfs
