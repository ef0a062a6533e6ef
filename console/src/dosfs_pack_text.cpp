// A pack member as the source of a TextReader: the text reads over a member are the same
// inline buffer reads as over a file, and only the refill asks the pack for the next block.
#include "dosfs.h"
#include "dosfs_pack.h"

namespace dosfs {

DosError text_open_member(TextReader& r, const std::string& pack, const std::string& member_path,
                          uint64_t index) {
  text_close(r);
  auto member = std::make_unique<PackReader>();
  DosError e = pack_open_member(*member, pack, member_path, index);
  if (e != kOk) return e;
  r.member = std::move(member);
  r.buffer.resize(kReadBlockBytes);
  return kOk;
}

bool text_refill_member(TextReader& r) {
  if (r.at_eof || r.error != kOk) return false;
  size_t got = 0;
  DosError e = pack_read(*r.member, r.buffer.data(), r.buffer.size(), got);
  if (e != kOk) {
    r.error = e;
    return false;
  }
  if (got == 0) {
    r.at_eof = true;
    return false;
  }
  r.pos = 0;
  r.len = got;
  return true;
}

}  // namespace dosfs
