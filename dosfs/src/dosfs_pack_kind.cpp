// Which files are packs, and of what form. A file is taken by its content first: a form's
// signature in its first bytes (so a 7z renamed .zip is still read as a 7z, and a pack
// saved under another name is still a pack), then by its name's ending. A signature is
// only taken where it cannot turn up in art by chance: several fixed bytes, a tar header
// only with its checksum, a compressed stream only when a tar header comes out of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dosfs_pack.h"
#include "dosfs_pack_kind.h"

namespace dosfs {

namespace {

constexpr size_t kTarBlock = 512;
constexpr size_t kTarChecksumAt = 148;
constexpr size_t kTarChecksumBytes = 8;
constexpr uint64_t kIsoDescriptorAt = 16 * 2048;  // the first volume descriptor
constexpr size_t kLhaMethodAt = 2;                // "-lh5-" after the header's size and sum
constexpr size_t kLhaLevelAt = 20;
constexpr unsigned kArjMaxHeader = 2600;          // the most an ARJ header holds

struct Ending {
  const char* text;
  PackKind kind;
};
// Lower case; an ending is matched in any case.
constexpr Ending kEndings[] = {
    {".zip", PackKind::zip},     {".7z", PackKind::seven_zip}, {".rar", PackKind::rar},
    {".lzh", PackKind::lha},     {".lha", PackKind::lha},      {".arj", PackKind::arj},
    {".tar", PackKind::tar},     {".tar.gz", PackKind::tar},   {".tgz", PackKind::tar},
    {".tar.bz2", PackKind::tar}, {".tbz2", PackKind::tar},     {".tbz", PackKind::tar},
    {".tar.xz", PackKind::tar},  {".txz", PackKind::tar},      {".tar.zst", PackKind::tar},
    {".tzst", PackKind::tar},    {".cab", PackKind::cab},      {".iso", PackKind::iso9660},
};

// The ending of `name` that names a pack form; null when it has none.
const Ending* pack_ending(const std::string& name) {
  for (const Ending& e : kEndings)
    if (ends_ignoring_case(name, e.text)) return &e;
  return nullptr;
}

bool starts_with(const unsigned char* b, size_t n, const char* sig, size_t sig_n) {
  return n >= sig_n && std::memcmp(b, sig, sig_n) == 0;
}

// gzip, bzip2 (a block or the end of an empty stream after "BZh1"-"BZh9"), xz or zstd.
bool is_compressed_stream(const unsigned char* b, size_t n) {
  if (starts_with(b, n, "\x1f\x8b\x08", 3)) return true;
  if (starts_with(b, n, "\xfd" "7zXZ\0", 6)) return true;
  if (starts_with(b, n, "\x28\xb5\x2f\xfd", 4)) return true;
  return n >= 10 && starts_with(b, n, "BZh", 3) && b[3] >= '1' && b[3] <= '9' &&
         (std::memcmp(b + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
          std::memcmp(b + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0);
}

// "-lh0-" to "-lh7-" or "-lhd-" (a folder) at offset 2, and a header level LHA has.
bool is_lha_header(const unsigned char* b, size_t n) {
  if (n <= kLhaLevelAt) return false;
  const unsigned char* m = b + kLhaMethodAt;
  const bool method = m[0] == '-' && m[1] == 'l' && m[2] == 'h' && m[4] == '-' &&
                      ((m[3] >= '0' && m[3] <= '7') || m[3] == 'd');
  return method && b[kLhaLevelAt] <= 3;
}

// ARJ's main header: 0x60 0xEA and a header size ARJ can have.
bool is_arj_header(const unsigned char* b, size_t n) {
  return n >= 4 && b[0] == 0x60 && b[1] == 0xEA &&
         static_cast<unsigned>(b[2] | b[3] << 8) <= kArjMaxHeader;
}

// The form the first bytes `b` say; none when they carry no signature taken here.
PackKind kind_of_front(int fd, const unsigned char* b, size_t n) {
  if (starts_with(b, n, "PK\x03\x04", 4) || starts_with(b, n, "PK\x05\x06", 4) ||
      starts_with(b, n, "PK\x07\x08PK\x03\x04", 8))
    return PackKind::zip;
  if (starts_with(b, n, "7z\xbc\xaf\x27\x1c", 6)) return PackKind::seven_zip;
  if (starts_with(b, n, "Rar!\x1a\x07\x00", 7) || starts_with(b, n, "Rar!\x1a\x07\x01\x00", 8))
    return PackKind::rar;
  if (starts_with(b, n, "MSCF\0\0\0\0", 8)) return PackKind::cab;
  if (is_arj_header(b, n)) return PackKind::arj;
  if (is_lha_header(b, n)) return PackKind::lha;
  if (n >= kTarBlock && is_tar_header(b)) return PackKind::tar;
  if (is_compressed_stream(b, n) && compressed_tar_at_front(fd)) return PackKind::tar;
  return PackKind::none;
}

ssize_t read_at(int fd, void* buf, size_t n, uint64_t at) {
  ssize_t r;
  do {
    r = pread(fd, buf, n, static_cast<off_t>(at));
  } while (r < 0 && errno == EINTR);
  return r;
}

// ISO 9660's first volume descriptor: "CD001", version 1, at sector 16.
bool is_iso9660(int fd, uint64_t size) {
  unsigned char d[7];
  if (size < kIsoDescriptorAt + sizeof d) return false;
  return read_at(fd, d, sizeof d, kIsoDescriptorAt) == static_cast<ssize_t>(sizeof d) &&
         std::memcmp(d + 1, "CD001\x01", 6) == 0;
}

// The octal number of a tar header field, spaces before it, ended by a space or NUL;
// false when it holds no digit or anything else.
bool tar_octal(const unsigned char* f, size_t n, unsigned long& value) {
  size_t i = 0;
  while (i < n && f[i] == ' ') ++i;
  const size_t first = i;
  value = 0;
  for (; i < n && f[i] >= '0' && f[i] <= '7'; ++i) value = value * 8 + (f[i] - '0');
  if (i == first) return false;
  for (; i < n; ++i)
    if (f[i] != ' ' && f[i] != '\0') return false;
  return true;
}

}  // namespace

bool is_tar_header(const unsigned char* block) {
  if (block[0] == '\0') return false;  // a header names its entry
  unsigned long stated = 0;
  if (!tar_octal(block + kTarChecksumAt, kTarChecksumBytes, stated)) return false;
  // The sum of the header's bytes with its checksum field as spaces; old tars summed
  // them as signed chars.
  unsigned long sum = 0;
  long signed_sum = 0;
  for (size_t i = 0; i < kTarBlock; ++i) {
    const bool in_field = i >= kTarChecksumAt && i < kTarChecksumAt + kTarChecksumBytes;
    const unsigned char c = in_field ? ' ' : block[i];
    sum += c;
    signed_sum += static_cast<signed char>(c);
  }
  return stated == sum || static_cast<long>(stated) == signed_sum;
}

PackKind pack_kind_of_file(int fd, uint64_t size, const std::string& path) {
  unsigned char front[kTarBlock];
  const ssize_t got = read_at(fd, front, sizeof front, 0);
  if (got > 0) {
    PackKind k = kind_of_front(fd, front, static_cast<size_t>(got));
    if (k != PackKind::none) return k;
  }
  if (is_iso9660(fd, size)) return PackKind::iso9660;
  const Ending* e = pack_ending(path);
  return e == nullptr ? PackKind::none : e->kind;
}

PackKind pack_kind(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return PackKind::none;
  // Non-blocking so that a FIFO under the name cannot hang the open; it is no pack.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return PackKind::none;
  struct stat st;
  PackKind k = PackKind::none;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    k = pack_kind_of_file(fd, static_cast<uint64_t>(st.st_size), path);
  close(fd);
  return k;
}

bool is_pack_path(const std::string& path) { return pack_kind(path) != PackKind::none; }

std::string pack_name_stem(const std::string& base) {
  const Ending* e = pack_ending(base);
  return e == nullptr ? base : base.substr(0, base.size() - std::strlen(e->text));
}

}  // namespace dosfs
