// A pack member read as a text file: the TextReader's blocks come from pack_read instead
// of read(2), so the member is decompressed block by block as it is drawn and never more
// than the reader asks for (a drawing that ends early leaves the rest untouched).
#include <algorithm>
#include <memory>
#include <vector>

#include "dosfs_pack.h"

namespace dosfs {

namespace {

// What the reader's source reads through: the caller's MemberRead, or one of its own (the
// whole member, closed with the reader).
struct MemberSource {
  std::unique_ptr<MemberRead> own;
  MemberRead* read = nullptr;
};

DosError pull(MemberRead& m, unsigned char* buf, size_t n, size_t& got) {
  got = 0;
  if (m.left == 0) {
    // At the bound: one byte more tells whether the member went on. Only then.
    if (!m.cut) {
      unsigned char probe;
      size_t more = 0;
      m.cut = pack_read(m.reader, &probe, 1, more) == kOk && more > 0;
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
                          uint64_t index, MemberRead* read) {
  text_close(r);
  auto source = std::make_shared<MemberSource>();
  if (read == nullptr) {
    source->own = std::make_unique<MemberRead>();
    read = source->own.get();
  }
  source->read = read;
  read->cut = false;
  read->left = 0;  // nothing of a member that does not open is left to read
  DosError e = pack_open_member(read->reader, pack, member_path, index);
  if (e != kOk) return e;
  read->left = read->max_bytes;
  r.source = [source](unsigned char* buf, size_t n, size_t& got) {
    return pull(*source->read, buf, n, got);
  };
  r.buffer.resize(kReadBlockBytes);
  return kOk;
}

DosError member_read_rest(MemberRead& read) {
  if (read.left == 0 || !read.reader.state) return kOk;
  std::vector<unsigned char> buf(kReadBlockBytes);
  DosError e = kOk;
  while (read.left > 0) {
    size_t got = 0;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), read.left));
    e = pack_read(read.reader, buf.data(), want, got);
    if (e != kOk || got == 0) break;
    read.left -= got;
  }
  read.left = 0;  // read once: asked again, nothing is left
  return e;
}

}  // namespace dosfs
