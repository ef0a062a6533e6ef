// A pack member read as a text file: the TextReader's blocks come from pack_read instead
// of read(2), so the member is decompressed block by block as it is drawn and never more
// than the reader asks for (a drawing that ends early leaves the rest untouched).
#include <algorithm>
#include <memory>
#include <vector>

#include "dosfs_pack.h"

namespace dosfs {

namespace {

PackPathRead path_read;
bool path_read_cut = false;
PackReader parked;         // the pack of the last member opened by path, still open
uint64_t parked_left = 0;  // and how much of its bound is left
bool rest_wanted = false;  // a member was opened by path since clear_pack_path_read_cut

// What the reader's source holds: the member being read and the bound on it. With `park`
// the pack stays open when the reader is done, for the next member to read on from.
struct MemberSource {
  PackReader reader;
  uint64_t left = kNoByteLimit;
  bool* cut = nullptr;
  bool park = false;
  ~MemberSource() {
    if (!park) return;
    parked.state.swap(reader.state);  // the old one (none) goes with `reader`
    parked_left = left;
  }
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

namespace {

DosError open_source(TextReader& r, const std::shared_ptr<MemberSource>& m,
                     const std::string& pack, const std::string& member_path, uint64_t index,
                     uint64_t max_bytes, bool* cut) {
  if (cut != nullptr) *cut = false;
  DosError e = pack_open_member(m->reader, pack, member_path, index);
  if (e != kOk) return e;
  m->left = max_bytes;
  m->cut = cut;
  r.source = [m](unsigned char* buf, size_t n, size_t& got) { return pull(*m, buf, n, got); };
  r.buffer.resize(kReadBlockBytes);
  return kOk;
}

}  // namespace

DosError text_open_member(TextReader& r, const std::string& pack, const std::string& member_path,
                          uint64_t index, uint64_t max_bytes, bool* cut) {
  text_close(r);
  return open_source(r, std::make_shared<MemberSource>(), pack, member_path, index, max_bytes,
                     cut);
}

DosError text_open_pack_path(TextReader& r, const std::string& pack, const std::string& member) {
  text_close(r);
  auto m = std::make_shared<MemberSource>();
  // Read on from the last one when it is the same pack; kept afterwards for the next, and
  // for pack_path_read_rest.
  if (path_read.index != kAnyMemberIndex) m->reader.state.swap(parked.state);
  m->park = true;
  rest_wanted = true;
  return open_source(r, m, pack, member, path_read.index, path_read.max_bytes, &path_read_cut);
}

DosError pack_path_read_rest() {
  if (!rest_wanted || !parked.state) return kOk;
  rest_wanted = false;
  std::vector<unsigned char> buf(kReadBlockBytes);
  while (parked_left > 0) {
    size_t got = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), parked_left));
    DosError e = pack_read(parked, buf.data(), want, got);
    if (e != kOk) return e;
    if (got == 0) break;
    parked_left -= got;
  }
  return kOk;
}

void set_pack_path_read(const PackPathRead& how) { path_read = how; }

bool pack_path_read_was_cut() { return path_read_cut; }

void clear_pack_path_read_cut() {
  path_read_cut = false;
  rest_wanted = false;
}

}  // namespace dosfs
