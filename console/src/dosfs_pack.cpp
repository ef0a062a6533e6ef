// Packs through libarchive's streaming zip reader: the local headers are read in the
// pack's order and the central directory at the end is never loaded, so a pack of any
// number of members costs one entry's worth of memory and a listing ends where its limit
// is reached. (A seeking reader would load the whole directory before the first name.)
// Member data is skipped by seeking when its header gives its size; only a member whose
// size follows its data has to be decoded to be passed over.
#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dosfs_pack.h"
#include "dosfs_pack_wait.h"

namespace dosfs {

namespace {

// An open pack: the file (ours to close; libarchive never closes a descriptor it was
// given) and the archive reading it.
struct OpenPack {
  int fd = -1;
  struct archive* archive = nullptr;
  uint64_t next_index = 0;  // the index the next header will have
  ~OpenPack() {
    if (archive != nullptr) archive_read_free(archive);
    if (fd >= 0) close(fd);
  }
};

// libarchive gives a name flagged as UTF-8 in the current locale's charset, and in the C
// locale (the programs never set one) it cannot and the name is lost. So packs are read
// with the thread in C.UTF-8, where a UTF-8 name comes through as it is stored; names
// without the flag are copied as bytes, and pack_name_to_utf8 reads those as DOS wrote
// them. (libarchive's own "hdrcharset" conversion would go through iconv, and would also
// turn a UTF-8 name that a tool stored without the flag into mojibake.)
class Utf8NamesScope {
 public:
  Utf8NamesScope() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 != static_cast<locale_t>(0)) saved_ = uselocale(utf8);
  }
  ~Utf8NamesScope() {
    if (saved_ != static_cast<locale_t>(0)) uselocale(saved_);
  }
  Utf8NamesScope(const Utf8NamesScope&) = delete;
  Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

 private:
  locale_t saved_ = static_cast<locale_t>(0);
};

DosError open_pack(OpenPack& p, const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return kPathNotFound;
  // Non-blocking so that a FIFO under the name cannot hang the open; it is refused below.
  p.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A pack stands where a folder would: a missing one is 3, as a missing folder is.
  if (p.fd < 0) return dos_error_from_errno(errno, true);
  struct stat st;
  if (fstat(p.fd, &st) != 0 || !S_ISREG(st.st_mode)) return kAccessDenied;
  int flags = fcntl(p.fd, F_GETFL);
  if (flags >= 0) fcntl(p.fd, F_SETFL, flags & ~O_NONBLOCK);
  p.archive = archive_read_new();
  if (p.archive == nullptr) return kNotEnoughMemory;
  if (archive_read_support_format_zip_streamable(p.archive) != ARCHIVE_OK)
    return kDiskReadError;
  // Not a zip the reader knows: the format bid fails here.
  if (archive_read_open_fd(p.archive, p.fd, kPackBlockBytes) != ARCHIVE_OK)
    return archive_errno(p.archive) == ENOMEM ? kNotEnoughMemory : kDiskReadError;
  return kOk;
}

// The next entry's header. A warning (a name the locale cannot show, say) still gives a
// usable entry; anything worse ends the pack. `entry` null: the end of the pack.
DosError next_entry(OpenPack& p, struct archive_entry*& entry) {
  int r = archive_read_next_header(p.archive, &entry);
  if (r == ARCHIVE_EOF) {
    entry = nullptr;
    return kOk;
  }
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return kDiskReadError;
  ++p.next_index;
  return kOk;
}

// The member's name as UTF-8, into `out` (pack_name_to_utf8).
void entry_path(struct archive_entry* entry, std::string& out) {
  const char* path = archive_entry_pathname(entry);
  if (path == nullptr) path = archive_entry_pathname_utf8(entry);
  pack_name_to_utf8(path == nullptr ? "" : path, out);
}

// Sets `base` to what follows the last separator of `path`, into its own buffer: a
// listing passes every member, and a new string (and find_last_of's memchr per byte) for
// each showed in its profile.
void set_base_name(const std::string& path, std::string& base) {
  size_t at = path.size();
  while (at > 0 && path[at - 1] != '/' && path[at - 1] != '\\') --at;
  base.assign(path, at, std::string::npos);
}

bool is_regular(struct archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFREG;
}

}  // namespace

DosError pack_list(const std::string& pack, size_t max_matches, const PackVisitor& visit,
                   size_t* matched) {
  size_t kept = 0;
  if (matched != nullptr) *matched = 0;
  Utf8NamesScope names;
  OpenPack p;
  DosError e = open_pack(p, pack);
  PackMember m;
  while (e == kOk && kept < max_matches) {
    struct archive_entry* entry = nullptr;
    e = next_entry(p, entry);
    if (e != kOk || entry == nullptr) break;
    if (!is_regular(entry)) continue;
    entry_path(entry, m.path);
    set_base_name(m.path, m.base_name);
    if (m.base_name.empty()) continue;
    m.index = p.next_index - 1;
    m.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    if (visit(m)) ++kept;
    // The data is passed over, never read: by a seek when the header gave its size.
    if (archive_read_data_skip(p.archive) != ARCHIVE_OK) e = kDiskReadError;
  }
  if (matched != nullptr) *matched = kept;
  return e;
}

// The member being read: the pack, the block libarchive handed out last and how much of
// it is taken, and the fault to report once that block is used up.
struct PackReadState {
  OpenPack pack;
  std::string pack_path;  // as opened, with the file it was then: to tell it is the same
  struct stat opened {};
  std::string member_path;  // the member open now, and whether any of its data was taken
  bool data_taken = false;
  const unsigned char* block = nullptr;
  size_t block_len = 0;
  size_t block_pos = 0;
  bool at_end = false;
  DosError pending = kOk;  // met with the last block; returned after its bytes
  DosError error = kOk;    // returned by every call from now on
};

PackReader::PackReader() = default;
PackReader::~PackReader() = default;

namespace {

// True when `s` is open on the entry at `index` and has taken none of its data yet.
bool stands_at(const PackReadState& s, uint64_t index) {
  return s.pack.next_index == index + 1 && !s.data_taken && !s.member_path.empty();
}

// True when `s` can read on to the entry at `index` of `pack`: the same file, unchanged,
// nothing gone wrong in it, and that entry not yet passed.
bool can_read_on(const PackReadState& s, const std::string& pack, uint64_t index) {
  if (index == kAnyMemberIndex || s.error != kOk || s.pending != kOk || s.pack_path != pack ||
      (s.pack.next_index > index && !stands_at(s, index)))
    return false;
  struct stat now;
  return stat(pack.c_str(), &now) == 0 && now.st_dev == s.opened.st_dev &&
         now.st_ino == s.opened.st_ino && now.st_size == s.opened.st_size &&
         now.st_mtim.tv_sec == s.opened.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == s.opened.st_mtim.tv_nsec;
}

}  // namespace

DosError pack_open_member(PackReader& r, const std::string& pack,
                          const std::string& member_path, uint64_t index) {
  Utf8NamesScope names;
  std::unique_ptr<PackReadState> s;
  if (r.state && can_read_on(*r.state, pack, index)) {
    // Members opened in the pack's order cost one pass: the rest of the one before is
    // passed over, as any member's data is when its header is read.
    s = std::move(r.state);
    if (stands_at(*s, index)) {  // opened once more before any of it was read
      if (s->member_path != member_path) return kFileNotFound;
      r.state = std::move(s);
      return kOk;
    }
    s->block = nullptr;
    s->block_len = s->block_pos = 0;
    s->at_end = false;
  } else {
    pack_close(r);
    s = std::make_unique<PackReadState>();
    DosError e = open_pack(s->pack, pack);
    if (e != kOk) return e;
    s->pack_path = pack;
    fstat(s->pack.fd, &s->opened);
  }
  DosError e = kOk;
  DosError not_found = kFileNotFound;
  std::string name;
  for (;;) {
    struct archive_entry* entry = nullptr;
    e = next_entry(s->pack, entry);
    if (e != kOk) return e;
    if (entry == nullptr) return not_found;
    const uint64_t at = s->pack.next_index - 1;
    if (index != kAnyMemberIndex && at < index) continue;
    entry_path(entry, name);
    if (member_path == name) {
      if (is_regular(entry)) break;
      not_found = kAccessDenied;
    }
    if (index != kAnyMemberIndex) return not_found;
  }
  s->member_path = member_path;
  s->data_taken = false;
  r.state = std::move(s);
  return kOk;
}

namespace {

// Takes the next block of the member from libarchive. A warning on the last block is a
// checksum or size that does not add up: its bytes are still handed out, then 100.
void fetch_block(PackReadState& s) {
  const void* data = nullptr;
  size_t len = 0;
  la_int64_t offset = 0;
  s.data_taken = true;
  // Decoding the block may take long: the terminal is served meanwhile.
  int r = pack_run_served(
      [&] { return archive_read_data_block(s.pack.archive, &data, &len, &offset); });
  s.block_pos = 0;
  s.block_len = 0;
  if (r == ARCHIVE_EOF) {
    s.at_end = true;
    return;
  }
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
    s.error = kDiskReadError;
    return;
  }
  if (r == ARCHIVE_WARN) s.pending = kDiskReadError;
  // Zip data is never sparse: every block follows the one before it, so the offset is
  // not needed.
  s.block = static_cast<const unsigned char*>(data);
  s.block_len = data == nullptr ? 0 : len;
}

}  // namespace

DosError pack_read(PackReader& r, void* buf, size_t n, size_t& got) {
  got = 0;
  if (!r.state) return kInvalidHandle;
  PackReadState& s = *r.state;
  unsigned char* out = static_cast<unsigned char*>(buf);
  while (got < n && s.error == kOk) {
    if (s.block_pos == s.block_len) {
      if (s.pending != kOk) {
        s.error = s.pending;
        break;
      }
      if (s.at_end) break;
      fetch_block(s);
      continue;
    }
    size_t take = std::min(n - got, s.block_len - s.block_pos);
    std::memcpy(out + got, s.block + s.block_pos, take);
    s.block_pos += take;
    got += take;
  }
  // Bytes taken before a fault are handed out now; the fault comes with the next call.
  return got > 0 ? kOk : s.error;
}

void pack_close(PackReader& r) { r.state.reset(); }

}  // namespace dosfs
