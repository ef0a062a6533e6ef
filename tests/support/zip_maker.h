// Zip packs made on the spot, for the pack tests and benchmark: no binary fixture in the
// tree. ZipMaker writes through libarchive's writer: members are deflated unless asked to
// be stored, and as the writer never seeks every member's sizes and checksum follow its
// data. raw_zip writes a pack byte by byte, for the packs no writer makes on purpose: a
// central entry that is not its local header, a member with a local header only, members
// that share their data, links, encrypted flags and unknown methods.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zip_maker {

enum class Kind { deflated, stored, directory };

// One pack being written, member after member.
class ZipMaker {
 public:
  // `utf8_names`: the names are UTF-8 and flagged so; otherwise stored as bytes, unflagged,
  // as DOS tools stored them.
  explicit ZipMaker(const std::string& path, bool utf8_names = false)
      : a_(archive_write_new()), utf8_names_(utf8_names) {
    ok_ = archive_write_set_format_zip(a_) == ARCHIVE_OK &&
          (!utf8_names || archive_write_set_options(a_, "zip:hdrcharset=UTF-8") == ARCHIVE_OK) &&
          archive_write_open_filename(a_, path.c_str()) == ARCHIVE_OK;
  }
  ~ZipMaker() { close(); }
  ZipMaker(const ZipMaker&) = delete;
  ZipMaker& operator=(const ZipMaker&) = delete;

  // Adds a member; false when the writer failed (then or before).
  bool add(const std::string& name, const std::string& data, Kind kind = Kind::deflated) {
    if (!ok_) return false;
    if (kind == Kind::stored)
      archive_write_zip_set_compression_store(a_);
    else
      archive_write_zip_set_compression_deflate(a_);
    archive_entry* e = archive_entry_new();
    if (utf8_names_)
      archive_entry_set_pathname_utf8(e, name.c_str());
    else
      archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, kind == Kind::directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, kind == Kind::directory ? 0755 : 0644);
    archive_entry_set_size(e, kind == Kind::directory ? 0 : static_cast<la_int64_t>(data.size()));
    ok_ = archive_write_header(a_, e) == ARCHIVE_OK;
    if (ok_ && kind != Kind::directory && !data.empty())
      ok_ = archive_write_data(a_, data.data(), data.size()) == static_cast<la_ssize_t>(data.size());
    archive_entry_free(e);
    return ok_;
  }

  // Writes the central directory and closes the file; false when anything failed.
  bool close() {
    if (a_ == nullptr) return ok_;
    ok_ = archive_write_close(a_) == ARCHIVE_OK && ok_;
    archive_write_free(a_);
    a_ = nullptr;
    return ok_;
  }

 private:
  archive* a_;
  bool utf8_names_;
  bool ok_ = false;
};

// ---- Packs written byte by byte ---------------------------------------------------------

inline void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

inline uint32_t crc_of(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// `data` as a raw deflate stream (method 8).
inline std::string deflated(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

constexpr uint32_t kUnixFile = 0100644, kUnixLink = 0120777;

// One member of a raw pack and the ways its records may be made to differ.
struct RawMember {
  std::string name;
  std::string data;        // what the member holds
  uint16_t method = 8;     // 8 is deflated here; 0 and any other number store `data` as it is
  uint16_t flags = 0;
  uint32_t unix_mode = kUnixFile;
  bool in_central = true;  // false: a local header with no central entry
  std::string central_name;         // not empty: the central entry's name instead
  int central_method = -1;          // not -1: the central entry's method instead
  int64_t stated_size = -1;         // not -1: the size both headers state
  std::string central_extra;        // the central entry's extra field
};

// The fields a local header and a central entry share, from the version needed to the
// name's length.
inline void put_member_fields(std::string& h, const std::string& name, uint16_t flags,
                              uint16_t method, uint32_t crc, size_t stored, size_t size) {
  put16(h, 20);
  put16(h, flags);
  put16(h, method);
  put16(h, 0);       // time
  put16(h, 0x0021);  // 1980-01-01
  put32(h, crc);
  put32(h, static_cast<uint32_t>(stored));
  put32(h, static_cast<uint32_t>(size));
  put16(h, static_cast<unsigned>(name.size()));
}

// The local header of a member holding `stored` (its data as written), `size` expanded.
inline std::string local_header(const std::string& name, uint16_t flags, uint16_t method,
                                uint32_t crc, size_t stored, size_t size) {
  std::string h;
  put32(h, 0x04034b50);
  put_member_fields(h, name, flags, method, crc, stored, size);
  put16(h, 0);
  return h + name;
}

inline std::string central_header(const std::string& name, uint16_t flags, uint16_t method,
                                  uint32_t crc, size_t stored, size_t size, uint32_t mode,
                                  size_t offset, const std::string& extra) {
  std::string h;
  put32(h, 0x02014b50);
  put16(h, 0x0314);  // made on Unix, so the mode stands in the high half of the attributes
  put_member_fields(h, name, flags, method, crc, stored, size);
  put16(h, static_cast<unsigned>(extra.size()));
  put16(h, 0);  // comment
  put16(h, 0);  // disk
  put16(h, 0);  // internal attributes
  put32(h, mode << 16);
  put32(h, static_cast<uint32_t>(offset));
  return h + name + extra;
}

// The end record for `count` entries in `size` bytes of directory at `offset`.
inline std::string end_record(size_t count, size_t size, size_t offset) {
  std::string h;
  put32(h, 0x06054b50);
  put32(h, 0);
  put16(h, static_cast<unsigned>(count));
  put16(h, static_cast<unsigned>(count));
  put32(h, static_cast<uint32_t>(size));
  put32(h, static_cast<uint32_t>(offset));
  put16(h, 0);
  return h;
}

// A whole pack of `members`, local headers and data first, then the central directory,
// its entries in the members' order or, when given, in `central_order` (their indexes).
inline std::string raw_zip(const std::vector<RawMember>& members,
                           std::vector<size_t> central_order = {}) {
  std::string zip;
  std::vector<std::string> entries(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    const RawMember& m = members[i];
    const std::string stored = m.method == 8 ? deflated(m.data) : m.data;
    const size_t offset = zip.size();
    const size_t size = m.stated_size < 0 ? m.data.size() : static_cast<size_t>(m.stated_size);
    zip += local_header(m.name, m.flags, m.method, crc_of(m.data), stored.size(), size);
    zip += stored;
    entries[i] = central_header(
        m.central_name.empty() ? m.name : m.central_name, m.flags,
        m.central_method < 0 ? m.method : static_cast<uint16_t>(m.central_method),
        crc_of(m.data), stored.size(), size, m.unix_mode, offset, m.central_extra);
  }
  if (central_order.empty())
    for (size_t i = 0; i < members.size(); ++i) central_order.push_back(i);
  std::string central;
  size_t count = 0;
  for (size_t i : central_order) {
    if (!members[i].in_central) continue;
    central += entries[i];
    ++count;
  }
  return zip + central + end_record(count, central.size(), zip.size());
}

// `count` stored members that share one stream: each member's data is the next member's
// local header and data, so the pack is hardly bigger than its last member while every
// member holds all that follows it. Every header is true to its data.
inline std::string overlapping_zip(size_t count, const std::string& last_data) {
  std::vector<std::string> headers(count);
  std::string tail = last_data;  // member i's data, built from the last member back
  for (size_t i = count; i-- > 0;) {
    const std::string name = "OVER" + std::to_string(i) + ".ANS";
    headers[i] = local_header(name, 0, 0, crc_of(tail), tail.size(), tail.size());
    if (i > 0) tail = headers[i] + tail;
  }
  std::string zip = headers[0] + tail, central;
  size_t offset = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = "OVER" + std::to_string(i) + ".ANS";
    const std::string data = zip.substr(offset + headers[i].size(), zip.size() - offset - headers[i].size());
    central += central_header(name, 0, 0, crc_of(data), data.size(), data.size(), kUnixFile,
                              offset, "");
    offset += headers[i].size();
  }
  return zip + central + end_record(count, central.size(), zip.size());
}

// The Info-ZIP unicode path field for an entry stored under `stored_name`.
inline std::string unicode_path_field(const std::string& stored_name, const std::string& utf8) {
  std::string f;
  put16(f, 0x7075);
  put16(f, static_cast<unsigned>(5 + utf8.size()));
  f += '\x01';
  put32(f, crc_of(stored_name));
  return f + utf8;
}

}  // namespace zip_maker
