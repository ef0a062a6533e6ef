// A pack's central directory, the table of contents at the end of a zip that every zip tool
// lists from: found from its end record, read entry by entry through one block of the file
// (so a listing holds one entry, whatever the pack holds), and each member's local header
// checked against its entry before its data is read. Byte parsing only: no libarchive here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dosfs.h"

namespace dosfs {

// A pack file read by offset through one block, so that a parse can take any few bytes.
struct PackFile {
  int fd = -1;  // not owned
  uint64_t size = 0;
  std::vector<unsigned char> block;
  uint64_t block_at = 0;
  size_t block_len = 0;
};

// The `n` bytes at `at` (valid until the next call); null when the file ends before them
// or cannot be read.
const unsigned char* pack_file_bytes(PackFile& f, uint64_t at, size_t n);

enum class MemberType { regular, directory, link, other };

// One entry of the central directory.
struct CentralEntry {
  std::string name;         // as listed: the unicode path field's when it holds, '\' as '/'
  std::string stored_name;  // the bytes of the entry's own name field
  bool utf8 = false;        // flagged UTF-8, or taken from the unicode path field
  MemberType type = MemberType::regular;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint64_t local_at = 0;  // where its local header stands in the file
};

// Where the entries stand. `shift` is added to every offset the pack states: the bytes in
// front of the zip (a self-extracting program, or another zip it was joined to), as the
// directory's real place tells them.
struct CentralDirectory {
  uint64_t begin = 0;
  uint64_t end = 0;
  int64_t shift = 0;
};

// Finds the end record and the directory it points to; false when there is none to read
// (a pack cut short, or not a zip at all).
bool central_find(PackFile& f, CentralDirectory& cd);

// Reads the entry at `at` into `e` and sets `next` to the one after it; 100 when the
// entry is damaged or runs past the directory's end.
DosError central_read(PackFile& f, const CentralDirectory& cd, uint64_t at, CentralEntry& e,
                      uint64_t& next);

// What a member's local header says against its central entry.
enum class LocalCheck { agrees, disagrees, missing };

// Reads the local header of `e`: `data_at` is where the member's data begins. `disagrees`
// when its name, method, checksum or sizes are not the entry's (a size or checksum left
// 0 for a descriptor after the data agrees); `missing` when no local header stands there
// or the data runs past the file's end.
LocalCheck local_header_check(PackFile& f, const CentralEntry& e, uint64_t& data_at);

// The 30-byte local header (and zip64 field) of a member with `e`'s method, checksum and
// sizes and a one-letter name, sizes in front: what a streaming reader needs before the
// member's data to decode it as the central directory states it.
std::string local_header_for(const CentralEntry& e);

}  // namespace dosfs
