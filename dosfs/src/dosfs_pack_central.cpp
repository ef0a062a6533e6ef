// The central directory of a zip, read as zip tools read it. The end record is found
// backwards from the file's end (behind it only the archive comment); the directory is
// then taken where it really stands, just before the end record (or the zip64 end record),
// which may differ from the offset the record states: a self-extracting program or another
// zip in front of this one shifts everything, and the same shift applies to every local
// header offset. A stated offset that holds the directory is used when the directory does
// not end at the end record.
#include "dosfs_pack_central.h"

#include <cerrno>
#include <unistd.h>
#include <zlib.h>

#include "dosfs_pack.h"

namespace dosfs {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndBytes = 22;
constexpr size_t kZip64LocatorBytes = 20;
constexpr size_t kZip64EndBytes = 56;
constexpr size_t kCentralBytes = 46;
constexpr size_t kLocalBytes = 30;
constexpr size_t kMaxComment = 0xffff;
constexpr uint16_t kZip64Field = 0x0001;
constexpr uint16_t kUnicodePathField = 0x7075;
constexpr uint32_t kNoSize32 = 0xffffffff;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOsX = 19;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixRegular = 0100000;
constexpr uint32_t kUnixDirectory = 0040000;
constexpr uint32_t kUnixLink = 0120000;
constexpr uint32_t kDosDirectory = 0x10;

uint16_t u16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t u32(const unsigned char* p) {
  return static_cast<uint32_t>(u16(p)) | static_cast<uint32_t>(u16(p + 2)) << 16;
}
uint64_t u64(const unsigned char* p) {
  return static_cast<uint64_t>(u32(p)) | static_cast<uint64_t>(u32(p + 4)) << 32;
}
void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}
void put64(std::string& s, uint64_t v) {
  put32(s, static_cast<uint32_t>(v));
  put32(s, static_cast<uint32_t>(v >> 32));
}

bool signature_at(PackFile& f, uint64_t at, uint32_t signature) {
  const unsigned char* p = pack_file_bytes(f, at, 4);
  return p != nullptr && u32(p) == signature;
}

// The end record's place: the last signature whose comment reaches the file's end exactly,
// else the last one whose comment fits (bytes after the zip); false when there is none.
bool find_end_record(PackFile& f, uint64_t& end_at) {
  if (f.size < kEndBytes) return false;
  const uint64_t span = std::min<uint64_t>(f.size, kEndBytes + kMaxComment);
  const uint64_t from = f.size - span;
  const unsigned char* tail = pack_file_bytes(f, from, static_cast<size_t>(span));
  if (tail == nullptr) return false;
  bool loose = false;
  for (uint64_t i = span - kEndBytes + 1; i-- > 0;) {
    const unsigned char* p = tail + i;
    if (u32(p) != kEndSignature) continue;
    const uint64_t reach = i + kEndBytes + u16(p + 20);
    if (reach == span) {
      end_at = from + i;
      return true;
    }
    if (reach < span && !loose) {
      loose = true;
      end_at = from + i;
    }
  }
  return loose;
}

// A zip64 end record for the end record at `end_at`: its place and what it states.
bool find_zip64_end(PackFile& f, uint64_t end_at, uint64_t& record_at, uint64_t& size,
                    uint64_t& offset) {
  if (end_at < kZip64LocatorBytes + kZip64EndBytes) return false;
  const uint64_t locator_at = end_at - kZip64LocatorBytes;
  const unsigned char* p = pack_file_bytes(f, locator_at, kZip64LocatorBytes);
  if (p == nullptr || u32(p) != kZip64LocatorSignature) return false;
  const uint64_t stated = u64(p + 8);
  // Right before its locator, as writers put it; else where the locator says.
  record_at = locator_at - kZip64EndBytes;
  if (!signature_at(f, record_at, kZip64EndSignature)) {
    record_at = stated;
    if (!signature_at(f, record_at, kZip64EndSignature)) return false;
  }
  p = pack_file_bytes(f, record_at, kZip64EndBytes);
  if (p == nullptr) return false;
  size = u64(p + 40);
  offset = u64(p + 48);
  return true;
}

bool directory_at(PackFile& f, uint64_t at, uint64_t size, uint64_t limit) {
  if (at > limit || size > limit - at) return false;
  return size == 0 || signature_at(f, at, kCentralSignature);
}

// The zip64 extended field of a header: each 32-bit value that is all ones is given here
// as 64 bits, in this order.
void read_zip64(const unsigned char* data, size_t n, uint64_t* values[], size_t count) {
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    if (values[i] == nullptr || *values[i] != kNoSize32) continue;
    if (at + 8 > n) return;
    *values[i] = u64(data + at);
    at += 8;
  }
}

// Calls `field(id, data, size)` for each field of an extra block; a field that runs past
// the block ends it.
template <typename Field>
void for_each_field(const unsigned char* extra, size_t n, Field field) {
  for (size_t at = 0; at + 4 <= n;) {
    const size_t size = u16(extra + at + 2);
    if (at + 4 + size > n) return;
    field(u16(extra + at), extra + at + 4, size);
    at += 4 + size;
  }
}

MemberType member_type(const CentralEntry& e, uint16_t made_by, uint32_t attributes) {
  if (!e.name.empty() && e.name.back() == '/') return MemberType::directory;
  const unsigned host = made_by >> 8;
  const uint32_t mode = attributes >> 16;
  if ((host == kHostUnix || host == kHostMacOsX) && (mode & kUnixTypeMask) != 0) {
    switch (mode & kUnixTypeMask) {
      case kUnixRegular: return MemberType::regular;
      case kUnixDirectory: return MemberType::directory;
      case kUnixLink: return MemberType::link;
      default: return MemberType::other;
    }
  }
  return (attributes & kDosDirectory) != 0 ? MemberType::directory : MemberType::regular;
}

// The name as listed: the Info-ZIP unicode path field when it was written for this very
// name (its checksum is the stored name's), else the stored bytes; a DOS '\' is a '/'.
void set_names(CentralEntry& e, const unsigned char* name, size_t name_len,
               const unsigned char* extra, size_t extra_len) {
  e.stored_name.assign(reinterpret_cast<const char*>(name), name_len);
  e.name = e.stored_name;
  e.utf8 = (e.flags & kFlagUtf8) != 0;
  for_each_field(extra, extra_len, [&](uint16_t id, const unsigned char* data, size_t size) {
    if (id != kUnicodePathField || size < 5 || data[0] != 1) return;
    const uLong crc = crc32(0, name, static_cast<uInt>(name_len));
    if (u32(data + 1) != static_cast<uint32_t>(crc)) return;
    e.name.assign(reinterpret_cast<const char*>(data + 5), size - 5);
    e.utf8 = true;
  });
  // A name stored without the UTF-8 flag (and no unicode path field) is as DOS tools
  // wrote it: code page 437 unless it reads as UTF-8 (pack_name_to_utf8).
  if (!e.utf8) {
    std::string utf8;
    pack_name_to_utf8(e.name.c_str(), utf8);
    e.name = std::move(utf8);
  }
  for (char& c : e.name)
    if (c == '\\') c = '/';
}

}  // namespace

const unsigned char* pack_file_bytes(PackFile& f, uint64_t at, size_t n) {
  if (at > f.size || n > f.size - at) return nullptr;
  if (at >= f.block_at && at + n <= f.block_at + f.block_len) return f.block.data() + (at - f.block_at);
  const size_t want = std::max(n, kPackBlockBytes);
  if (f.block.size() < want) f.block.resize(want);
  const size_t len = static_cast<size_t>(std::min<uint64_t>(f.block.size(), f.size - at));
  f.block_len = 0;
  size_t got = 0;
  while (got < len) {
    ssize_t r = pread(f.fd, f.block.data() + got, len - got, static_cast<off_t>(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  if (got < n) return nullptr;
  f.block_at = at;
  f.block_len = got;
  return f.block.data();
}

bool central_find(PackFile& f, CentralDirectory& cd) {
  uint64_t end_at = 0;
  if (!find_end_record(f, end_at)) return false;
  const unsigned char* p = pack_file_bytes(f, end_at, kEndBytes);
  if (p == nullptr) return false;
  uint64_t size = u32(p + 12), offset = u32(p + 16);
  uint64_t directory_end = end_at;  // the directory stands right before this
  uint64_t record_at = 0, size64 = 0, offset64 = 0;
  if (find_zip64_end(f, end_at, record_at, size64, offset64)) {
    size = size64;
    offset = offset64;
    directory_end = record_at;
  }
  if (size > directory_end) return false;
  uint64_t begin = directory_end - size;
  if (!directory_at(f, begin, size, directory_end)) {
    begin = offset;
    if (!directory_at(f, begin, size, f.size)) return false;
  }
  cd.begin = begin;
  cd.end = begin + size;
  cd.shift = static_cast<int64_t>(begin - offset);
  return true;
}

DosError central_read(PackFile& f, const CentralDirectory& cd, uint64_t at, CentralEntry& e,
                      uint64_t& next) {
  if (at > cd.end || cd.end - at < kCentralBytes) return kDiskReadError;
  const unsigned char* p = pack_file_bytes(f, at, kCentralBytes);
  if (p == nullptr || u32(p) != kCentralSignature) return kDiskReadError;
  const uint16_t made_by = u16(p + 4);
  e.flags = u16(p + 8);
  e.method = u16(p + 10);
  e.crc = u32(p + 16);
  e.compressed = u32(p + 20);
  e.uncompressed = u32(p + 24);
  const size_t name_len = u16(p + 28), extra_len = u16(p + 30), comment_len = u16(p + 32);
  const uint32_t attributes = u32(p + 38);
  uint64_t local = u32(p + 42);
  const uint64_t total = kCentralBytes + name_len + extra_len + comment_len;
  if (cd.end - at < total) return kDiskReadError;
  const unsigned char* name = pack_file_bytes(f, at + kCentralBytes, name_len + extra_len);
  if (name == nullptr) return kDiskReadError;
  const unsigned char* extra = name + name_len;
  for_each_field(extra, extra_len, [&](uint16_t id, const unsigned char* data, size_t size) {
    uint64_t* values[] = {&e.uncompressed, &e.compressed, &local};
    if (id == kZip64Field) read_zip64(data, size, values, 3);
  });
  set_names(e, name, name_len, extra, extra_len);
  e.type = member_type(e, made_by, attributes);
  // A header offset before the file's start (a shift that does not fit it) finds nothing.
  const uint64_t back = cd.shift < 0 ? static_cast<uint64_t>(-(cd.shift + 1)) + 1 : 0;
  e.local_at = cd.shift >= 0 ? local + static_cast<uint64_t>(cd.shift)
               : local >= back ? local - back
                               : UINT64_MAX;
  next = at + total;
  return kOk;
}

LocalCheck local_header_check(PackFile& f, const CentralEntry& e, uint64_t& data_at) {
  const unsigned char* p = pack_file_bytes(f, e.local_at, kLocalBytes);
  if (p == nullptr || u32(p) != kLocalSignature) return LocalCheck::missing;
  const uint16_t flags = u16(p + 6), method = u16(p + 8);
  const uint32_t crc = u32(p + 14);
  uint64_t compressed = u32(p + 18), uncompressed = u32(p + 22);
  const size_t name_len = u16(p + 26), extra_len = u16(p + 28);
  const unsigned char* name = pack_file_bytes(f, e.local_at + kLocalBytes, name_len + extra_len);
  if (name == nullptr) return LocalCheck::missing;
  for_each_field(name + name_len, extra_len, [&](uint16_t id, const unsigned char* data, size_t n) {
    uint64_t* values[] = {&uncompressed, &compressed};
    if (id == kZip64Field) read_zip64(data, n, values, 2);
  });
  // Sizes and checksum may be left 0 here when a descriptor after the data gives them.
  const bool later = (flags & kFlagDescriptor) != 0;
  auto agrees = [later](uint64_t local, uint64_t central) {
    return local == central || (later && local == 0);
  };
  if (e.stored_name.compare(0, std::string::npos, reinterpret_cast<const char*>(name),
                            name_len) != 0 ||
      method != e.method || !agrees(crc, e.crc) || !agrees(compressed, e.compressed) ||
      !agrees(uncompressed, e.uncompressed))
    return LocalCheck::disagrees;
  data_at = e.local_at + kLocalBytes + name_len + extra_len;
  if (data_at > f.size || f.size - data_at < e.compressed) return LocalCheck::missing;
  return LocalCheck::agrees;
}

std::string local_header_for(const CentralEntry& e) {
  const bool zip64 = e.compressed >= kNoSize32 || e.uncompressed >= kNoSize32;
  std::string h;
  put32(h, kLocalSignature);
  put16(h, zip64 ? 45 : 20);
  put16(h, e.flags & ~(kFlagDescriptor | kFlagEncrypted) & 0xffff);
  put16(h, e.method);
  put16(h, 0);       // time
  put16(h, 0x0021);  // 1980-01-01
  put32(h, e.crc);
  put32(h, zip64 ? kNoSize32 : static_cast<uint32_t>(e.compressed));
  put32(h, zip64 ? kNoSize32 : static_cast<uint32_t>(e.uncompressed));
  put16(h, 1);
  put16(h, zip64 ? 20 : 0);
  h += 'm';
  if (zip64) {
    put16(h, kZip64Field);
    put16(h, 16);
    put64(h, e.uncompressed);
    put64(h, e.compressed);
  }
  return h;
}

}  // namespace dosfs
