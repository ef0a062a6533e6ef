// A pack member read as a text file: the TextReader's blocks come from pack_read instead
// of read(2), so the member is decompressed block by block as it is drawn and never more
// than the reader asks for (a drawing that ends early leaves the rest untouched).
#include <algorithm>
#include <memory>

#include "dosfs_pack.h"

namespace dosfs {

namespace {

uint64_t path_read_limit = kNoByteLimit;
bool path_read_cut = false;

// What the reader's source holds: the member being read and the bound on it.
struct MemberSource {
  PackReader reader;
  uint64_t left = kNoByteLimit;
  bool* cut = nullptr;
};

DosError pull(MemberSource& m, unsigned char* buf, size_t n, size_t& got) {
  got = 0;
  if (m.left == 0) {
    // At the bound: one byte more tells whether the member went on. Only then.
    if (m.cut != nullptr && !*m.cut) {
      unsigned char probe;
      size_t more = 0;
      *m.cut = pack_read(m.reader, &probe, 1, more) == kOk && more > 0;
      m.cut = nullptr;
    }
    return kOk;
  }
  const size_t want = static_cast<size_t>(std::min<uint64_t>(n, m.left));
  DosError e = pack_read(m.reader, buf, want, got);
  m.left -= got;
  return e;
}

}  // namespace

DosError text_open_member(TextReader& r, const std::string& pack, const std::string& member_path,
                          uint64_t index, uint64_t max_bytes, bool* cut) {
  text_close(r);
  if (cut != nullptr) *cut = false;
  auto m = std::make_shared<MemberSource>();
  DosError e = pack_open_member(m->reader, pack, member_path, index);
  if (e != kOk) return e;
  m->left = max_bytes;
  m->cut = cut;
  r.source = [m](unsigned char* buf, size_t n, size_t& got) { return pull(*m, buf, n, got); };
  r.buffer.resize(kReadBlockBytes);
  return kOk;
}

DosError text_open_pack_path(TextReader& r, const std::string& pack, const std::string& member) {
  return text_open_member(r, pack, member, kAnyMemberIndex, path_read_limit, &path_read_cut);
}

void set_pack_path_read_limit(uint64_t max_bytes) { path_read_limit = max_bytes; }

bool pack_path_read_was_cut() { return path_read_cut; }

void clear_pack_path_read_cut() { path_read_cut = false; }

}  // namespace dosfs
