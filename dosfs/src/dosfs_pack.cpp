// Packs: listed from the central directory (dosfs_pack_central.cpp) where the pack has one,
// each member's data decoded by libarchive. libarchive is given, for each member, a local
// header made from the member's central entry and then the member's data bytes, read from
// where the directory puts them: its streaming reader decodes exactly those bytes, as the
// directory states them (method, sizes, checksum), and never wanders into the bytes around
// them. (libarchive's own seeking reader would not do: it loads the whole directory before
// the first name, and lists members by their places in the file and under their local
// headers' names, where zip tools list the directory's.) A pack without a central
// directory is read through libarchive's streaming reader by its local headers, in the
// pack's order; there a member's data is skipped by seeking when its header gives its
// size, and only a member whose size follows its data has to be decoded to be passed over.
// The other forms are read the same way, by libarchive's reader of them
// (dosfs_pack_archive.cpp), entry by entry in their order; ARJ is refused at the open.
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
#include "dosfs_pack_central.h"
#include "dosfs_pack_kind.h"
#include "dosfs_pack_wait.h"
#include "dosfs_time_zone.h"

namespace dosfs {

namespace {

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kMethodAes = 99;

PackFault last_fault;

// Keeps the first fault met since the member was opened: the one that explains the 100.
void note_fault(PackFaultKind kind, unsigned method = 0) {
  if (last_fault.kind == PackFaultKind::none) last_fault = PackFault{kind, method};
}

DosError fault(PackFaultKind kind, unsigned method = 0) {
  note_fault(kind, method);
  return kDiskReadError;
}

// The compression methods libarchive's zip reader decodes in this build.
bool method_supported(unsigned method) {
  switch (method) {
    case 0:   // stored
    case 8:   // deflated
    case 98:  // PPMd, in libarchive itself
      return true;
    case 12: return archive_bzlib_version() != nullptr;
    case 14:  // LZMA
    case 95:  // xz
      return archive_liblzma_version() != nullptr;
    default: return false;
  }
}

// What libarchive reads for one member of a pack with a central directory: the local
// header made for it, then the member's data bytes, then the end.
struct MemberWindow {
  int fd = -1;
  std::string header;
  bool header_given = false;
  uint64_t data_at = 0;
  uint64_t data_left = 0;
  std::vector<unsigned char> block;
};

la_ssize_t window_read(struct archive* a, void* client, const void** buf) {
  MemberWindow& w = *static_cast<MemberWindow*>(client);
  if (!w.header_given) {
    w.header_given = true;
    *buf = w.header.data();
    return static_cast<la_ssize_t>(w.header.size());
  }
  const size_t want = static_cast<size_t>(std::min<uint64_t>(w.block.size(), w.data_left));
  if (want == 0) return 0;
  ssize_t r;
  do {
    r = pread(w.fd, w.block.data(), want, static_cast<off_t>(w.data_at));
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    archive_set_error(a, errno, "read error");
    return -1;
  }
  w.data_at += static_cast<uint64_t>(r);
  w.data_left -= static_cast<uint64_t>(r);
  *buf = w.block.data();
  return r;
}

// An open pack: the file (ours to close; libarchive never closes a descriptor it was
// given), its central directory when it has one, and the archive: the stream of local
// headers without a directory, the member being read with one.
struct OpenPack {
  int fd = -1;
  PackKind kind = PackKind::none;
  struct archive* archive = nullptr;
  std::unique_ptr<MemberWindow> window;  // what `archive` reads, with a directory
  bool central = false;
  PackFile file;
  CentralDirectory cd;
  CentralEntry entry;       // the entry read last, of either kind
  uint64_t next_index = 0;  // the index the next entry will have
  uint64_t next_at = 0;     // with a directory: where the next entry stands
  uint64_t entry_at = 0;    // and where the last one read stood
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

// A fresh streaming zip reader of `a`'s kind; 100 (or 8) when it cannot be set up.
DosError new_zip_reader(struct archive*& a) {
  if (a != nullptr) archive_read_free(a);
  a = archive_read_new();
  if (a == nullptr) return kNotEnoughMemory;
  return archive_read_support_format_zip_streamable(a) == ARCHIVE_OK ? kOk : kDiskReadError;
}

DosError open_error(struct archive* a) {
  return archive_errno(a) == ENOMEM ? kNotEnoughMemory : kDiskReadError;
}

// A pack of a form other than zip, read through libarchive from its front (seeking where
// the form needs it: a 7z's header stands at its end).
DosError open_archive_form(OpenPack& p) {
  p.archive = archive_forms_reader_new();
  if (p.archive == nullptr) return kNotEnoughMemory;
  if (archive_read_open_fd(p.archive, p.fd, kPackBlockBytes) != ARCHIVE_OK)
    return open_error(p.archive);
  return kOk;
}

DosError open_pack(OpenPack& p, const std::string& path) {
  time_zone_name_once();  // before libarchive's first mktime
  if (path.empty() || path.find('\0') != std::string::npos) return kPathNotFound;
  // Non-blocking so that a FIFO under the name cannot hang the open; it is refused below.
  p.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A pack stands where a folder would: a missing one is 3, as a missing folder is.
  if (p.fd < 0) return dos_error_from_errno(errno, true);
  struct stat st;
  if (fstat(p.fd, &st) != 0 || !S_ISREG(st.st_mode)) return kAccessDenied;
  int flags = fcntl(p.fd, F_GETFL);
  if (flags >= 0) fcntl(p.fd, F_SETFL, flags & ~O_NONBLOCK);
  p.file.fd = p.fd;
  p.file.size = static_cast<uint64_t>(st.st_size);
  p.kind = pack_kind_of_file(p.fd, p.file.size, path);
  if (p.kind == PackKind::arj) return fault(PackFaultKind::arj);
  if (p.kind != PackKind::zip && p.kind != PackKind::none) return open_archive_form(p);
  if (central_find(p.file, p.cd)) {
    p.central = true;
    p.next_at = p.cd.begin;
    return kOk;
  }
  DosError e = new_zip_reader(p.archive);
  if (e != kOk) return e;
  // Not a zip the reader knows: the format bid fails here.
  if (archive_read_open_fd(p.archive, p.fd, kPackBlockBytes) != ARCHIVE_OK)
    return open_error(p.archive);
  return kOk;
}

// What an entry read by libarchive is: a hard link (a second name for another entry's
// data) is passed over as a link is.
MemberType entry_type(struct archive_entry* entry) {
  if (archive_entry_hardlink(entry) != nullptr) return MemberType::link;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return MemberType::regular;
    case AE_IFDIR: return MemberType::directory;
    case AE_IFLNK: return MemberType::link;
    default: return MemberType::other;
  }
}

// How `p` is read.
PackForm pack_form(const OpenPack& p) {
  if (p.central) return PackForm::central;
  return p.kind == PackKind::zip || p.kind == PackKind::none ? PackForm::local_headers
                                                             : PackForm::archive;
}

// Why reading a pack through libarchive failed: cut short when the whole file was read
// (a member or header runs past its end), else damaged.
PackFaultKind stream_fault(const OpenPack& p) {
  const la_int64_t read = archive_filter_bytes(p.archive, -1);
  return read >= 0 && static_cast<uint64_t>(read) >= p.file.size ? PackFaultKind::cut
                                                                  : PackFaultKind::damaged;
}

// Why listing a pack of a form other than zip failed, when it can tell: its names are
// encrypted (a 7z's header), or the pack is cut short. Else none: damage, or not a pack
// of its form at all. (A zip without its directory is told cut short by its form.)
PackFaultKind listing_fault(const OpenPack& p) {
  if (pack_form(p) != PackForm::archive) return PackFaultKind::none;
  if (archive_read_has_encrypted_entries(p.archive) > 0) return PackFaultKind::encrypted;
  return stream_fault(p) == PackFaultKind::cut ? PackFaultKind::pack_cut : PackFaultKind::none;
}

// The next entry of a pack read through libarchive (a zip's local header, or an entry of
// another form), as far as p.entry can tell of it: name ('\' read as '/', as a zip's
// directory is), type, size (-1 unknown, kept as all ones). A warning (a name the locale
// cannot show, say) still gives a usable entry; anything worse ends the pack.
DosError next_local_entry(OpenPack& p, bool& more) {
  struct archive_entry* entry = nullptr;
  int r = archive_read_next_header(p.archive, &entry);
  more = r == ARCHIVE_OK || r == ARCHIVE_WARN;
  if (r == ARCHIVE_EOF) return kOk;
  if (!more) return fault(listing_fault(p));
  {
    // LHA names come through as ISO-8859-1 and go back to their bytes first: then every
    // form's name is read as a zip's stored name is (pack_name_to_utf8).
    const char* path = archive_entry_pathname(entry);
    if (path == nullptr) path = archive_entry_pathname_utf8(entry);
    std::string stored = path == nullptr ? "" : path;
    if (is_lha(p.archive)) lha_name_bytes(stored);
    pack_name_to_utf8(stored.c_str(), p.entry.name);
  }
  std::replace(p.entry.name.begin(), p.entry.name.end(), '\\', '/');
  p.entry.type = entry_type(entry);
  p.entry.uncompressed =
      archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : UINT64_MAX;
  p.entry.flags = archive_entry_is_data_encrypted(entry) ? kFlagEncrypted : 0;
  return kOk;
}

// The next entry of the pack into p.entry; `more` false at the end of the pack.
DosError next_entry(OpenPack& p, bool& more) {
  DosError e = kOk;
  if (!p.central) {
    e = next_local_entry(p, more);
  } else if (p.next_at >= p.cd.end) {
    more = false;
  } else {
    uint64_t next = 0;
    e = central_read(p.file, p.cd, p.next_at, p.entry, next);
    more = e == kOk;
    p.entry_at = p.next_at;
    p.next_at = next;
  }
  if (more) ++p.next_index;
  return e;
}

// Sets `base` to what follows the last separator of `path`, into its own buffer: a
// listing passes every member, and a new string (and find_last_of's memchr per byte) for
// each showed in its profile.
void set_base_name(const std::string& path, std::string& base) {
  size_t at = path.size();
  while (at > 0 && path[at - 1] != '/' && path[at - 1] != '\\') --at;
  base.assign(path, at, std::string::npos);
}

}  // namespace

DosError pack_list(const std::string& pack, size_t max_matches, const PackVisitor& visit,
                   size_t* matched, PackForm* form) {
  size_t kept = 0;
  if (matched != nullptr) *matched = 0;
  Utf8NamesScope names;
  last_fault = PackFault{};
  OpenPack p;
  DosError e = open_pack(p, pack);
  if (form != nullptr) *form = pack_form(p);
  PackMember m;
  while (e == kOk && kept < max_matches) {
    bool more = false;
    e = next_entry(p, more);
    if (e != kOk || !more) break;
    if (p.entry.type != MemberType::regular) continue;
    m.path = p.entry.name;
    set_base_name(m.path, m.base_name);
    if (m.base_name.empty()) continue;
    m.index = p.next_index - 1;
    m.size = p.entry.uncompressed == UINT64_MAX ? -1 : static_cast<int64_t>(p.entry.uncompressed);
    if (visit(m)) ++kept;
    // The data is passed over, never read: by a seek when the header gave its size.
    if (!p.central && archive_read_data_skip(p.archive) != ARCHIVE_OK) e = fault(listing_fault(p));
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
  uint64_t left = UINT64_MAX;  // with a directory: the bytes the member still holds
  const unsigned char* block = nullptr;
  size_t block_len = 0;
  std::vector<unsigned char> own;  // the block of a form other than zip, copied out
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

// True when `s` can be used to reach the entry at `index` of `pack`: the same file,
// unchanged, nothing gone wrong in it, and that entry not yet passed (which with a
// central directory costs nothing: its entry is found again from the last one found).
bool can_read_on(const PackReadState& s, const std::string& pack, uint64_t index) {
  if (index == kAnyMemberIndex || s.error != kOk || s.pending != kOk || s.pack_path != pack)
    return false;
  if (!s.pack.central && s.pack.next_index > index && !stands_at(s, index)) return false;
  struct stat now;
  return stat(pack.c_str(), &now) == 0 && now.st_dev == s.opened.st_dev &&
         now.st_ino == s.opened.st_ino && now.st_size == s.opened.st_size &&
         now.st_mtim.tv_sec == s.opened.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == s.opened.st_mtim.tv_nsec;
}

// Moves the directory's reading back to the entry at `index` or before it.
void rewind_central(OpenPack& p, uint64_t index) {
  if (p.next_index == 0 || index >= p.next_index) return;
  if (index == p.next_index - 1) {
    p.next_at = p.entry_at;
    --p.next_index;
  } else {
    p.next_at = p.cd.begin;
    p.next_index = 0;
  }
}

// Reads on to the entry named `member_path` (at `index`, when given) and leaves p.entry
// on it: 2 when there is none, 5 when that name is not a regular member's.
DosError find_member(OpenPack& p, const std::string& member_path, uint64_t index) {
  DosError not_found = kFileNotFound;
  for (;;) {
    bool more = false;
    DosError e = next_entry(p, more);
    if (e != kOk) return e;
    if (!more) return not_found;
    const uint64_t at = p.next_index - 1;
    if (index != kAnyMemberIndex && at < index) continue;
    if (member_path == p.entry.name) {
      if (p.entry.type == MemberType::regular) return kOk;
      not_found = kAccessDenied;
    }
    if (index != kAnyMemberIndex) return not_found;
  }
}

// Sets up the decoding of the central entry p.entry: refused when encrypted, in a method
// libarchive cannot decode, or when its local header is not what the entry says.
DosError open_central_data(PackReadState& s) {
  OpenPack& p = s.pack;
  const CentralEntry& e = p.entry;
  if ((e.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || e.method == kMethodAes)
    return fault(PackFaultKind::encrypted);
  if (!method_supported(e.method)) return fault(PackFaultKind::method, e.method);
  auto w = std::make_unique<MemberWindow>();
  switch (local_header_check(p.file, e, w->data_at)) {
    case LocalCheck::disagrees: return fault(PackFaultKind::mismatch);
    case LocalCheck::missing: return fault(PackFaultKind::missing);
    case LocalCheck::agrees: break;
  }
  // The archive reading the last member goes before the window it reads.
  DosError err = new_zip_reader(p.archive);
  if (err != kOk) return err;
  w->fd = p.fd;
  w->header = local_header_for(e);
  w->data_left = e.compressed;
  w->block.resize(kPackBlockBytes);
  p.window = std::move(w);
  if (archive_read_open(p.archive, p.window.get(), nullptr, window_read, nullptr) != ARCHIVE_OK)
    return open_error(p.archive);
  struct archive_entry* entry = nullptr;
  int r = archive_read_next_header(p.archive, &entry);
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return fault(PackFaultKind::damaged);
  s.left = e.uncompressed;
  return kOk;
}

// A fresh read of `pack`, or the one in `r` when it can read on to `index`.
DosError start_read(PackReader& r, const std::string& pack, uint64_t index,
                    std::unique_ptr<PackReadState>& s) {
  if (r.state && can_read_on(*r.state, pack, index)) {
    s = std::move(r.state);
    if (s->pack.central) rewind_central(s->pack, index);
    s->block = nullptr;
    s->block_len = s->block_pos = 0;
    s->at_end = false;
    return kOk;
  }
  pack_close(r);
  s = std::make_unique<PackReadState>();
  DosError e = open_pack(s->pack, pack);
  if (e != kOk) return e;
  s->pack_path = pack;
  fstat(s->pack.fd, &s->opened);
  return kOk;
}

}  // namespace

DosError pack_open_member(PackReader& r, const std::string& pack,
                          const std::string& member_path, uint64_t index) {
  Utf8NamesScope names;
  last_fault = PackFault{};
  std::unique_ptr<PackReadState> s;
  DosError e = start_read(r, pack, index, s);
  if (e != kOk) return e;
  if (!s->pack.central && stands_at(*s, index)) {
    // Opened once more before any of it was read: it is where it was.
    if (s->member_path != member_path) return kFileNotFound;
    r.state = std::move(s);
    return kOk;
  }
  e = find_member(s->pack, member_path, index);
  if (e != kOk) return e;
  if (s->pack.central) {
    e = open_central_data(*s);
    if (e != kOk) return e;
  } else if (s->pack.entry.flags & kFlagEncrypted) {
    return fault(PackFaultKind::encrypted);
  }
  s->member_path = member_path;
  s->data_taken = false;
  r.state = std::move(s);
  return kOk;
}

namespace {

// Hands out no more of a block than the member's stated size: a member that holds more
// is damaged past that point.
void bound_block(PackReadState& s) {
  if (!s.pack.central) return;
  if (s.block_len > s.left) {
    s.block_len = static_cast<size_t>(s.left);
    s.pending = fault(PackFaultKind::size);
  }
  s.left -= s.block_len;
}

// Takes the next block of a member of a form other than zip. Copied out, since a tar's
// sparse member comes in blocks at offsets, the holes between them to be read as zeros,
// which libarchive's copying read fills in.
void fetch_archive_block(PackReadState& s) {
  if (s.own.empty()) s.own.resize(kPackBlockBytes);
  s.data_taken = true;
  s.block_pos = 0;
  s.block_len = 0;
  const la_ssize_t r = archive_read_data(s.pack.archive, s.own.data(), s.own.size());
  if (r == 0) {
    s.at_end = true;
  } else if (r < 0) {
    s.error = fault(stream_fault(s.pack));
  } else {
    s.block = s.own.data();
    s.block_len = static_cast<size_t>(r);
  }
}

// Takes the next block of the member from libarchive. A warning on the last block is a
// checksum or size that does not add up: its bytes are still handed out, then 100.
void fetch_block(PackReadState& s) {
  if (pack_form(s.pack) == PackForm::archive) return fetch_archive_block(s);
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
    // Fewer bytes than the directory states: the member is not whole.
    if (s.pack.central && s.left != 0) s.error = fault(PackFaultKind::size);
    return;
  }
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
    // Read by its local headers, a pack has no directory: a member whose data runs to the
    // end of the file was cut short there.
    s.error = fault(s.pack.central ? PackFaultKind::damaged : stream_fault(s.pack));
    return;
  }
  // Zip data is never sparse: every block follows the one before it, so the offset is
  // not needed.
  s.block = static_cast<const unsigned char*>(data);
  s.block_len = data == nullptr ? 0 : len;
  bound_block(s);
  // The warning comes with the member's last block: short of the stated size, that is
  // what is wrong; else its checksum.
  if (r == ARCHIVE_WARN)
    s.pending = fault(s.pack.central && s.left != 0 ? PackFaultKind::size : PackFaultKind::checksum);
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

PackFault pack_last_fault() { return last_fault; }

void pack_fault_clear() { last_fault = PackFault{}; }

std::string pack_fault_text(const PackFault& f) {
  switch (f.kind) {
    case PackFaultKind::none: return "";
    case PackFaultKind::encrypted: return "encrypted";
    case PackFaultKind::method:
      return "compression method " + std::to_string(f.method) + " is not supported";
    case PackFaultKind::mismatch: return "its local header does not match the central directory";
    case PackFaultKind::missing: return "its data is not where the central directory puts it";
    case PackFaultKind::checksum: return "its data fails its checksum";
    case PackFaultKind::size: return "it does not hold the size the pack states for it";
    case PackFaultKind::damaged: return "its data is damaged";
    case PackFaultKind::cut: return "the pack is cut short in it";
    case PackFaultKind::pack_cut: return "the pack is cut short";
    case PackFaultKind::arj: return "ARJ packs cannot be read: unpack it first";
  }
  return "";
}

}  // namespace dosfs
