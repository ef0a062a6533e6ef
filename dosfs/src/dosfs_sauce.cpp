// SAUCE records at a file's end: see dosfs_sauce.h.
#include "dosfs_sauce.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "cp437.h"

namespace dosfs {
namespace {

// Where each field stands in the record.
constexpr size_t kIdAt = 0, kVersionAt = 5, kTitleAt = 7, kAuthorAt = 42, kGroupAt = 62;
constexpr size_t kDateAt = 82, kSizeAt = 90, kDataTypeAt = 94, kFileTypeAt = 95;
constexpr size_t kTInfoAt = 96, kCommentsAt = 104, kFlagsAt = 105, kFontAt = 106;
constexpr size_t kDateChars = 8;

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A text field as UTF-8, its padding (blanks and NULs at the end) trimmed.
std::string field_text(const unsigned char* p, size_t n) {
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
  std::string out;
  for (size_t i = 0; i < n; ++i) out += console::cp437_utf8(p[i]);
  return out;
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The date field when it is a real date in CCYYMMDD, else "".
std::string field_date(const unsigned char* p) {
  int v[kDateChars];
  for (size_t i = 0; i < kDateChars; ++i) {
    if (p[i] < '0' || p[i] > '9') return "";
    v[i] = p[i] - '0';
  }
  const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  const int month = v[4] * 10 + v[5], day = v[6] * 10 + v[7];
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return "";
  if (month == 2 && day == 29 && !leap_year(year)) return "";
  return std::string(reinterpret_cast<const char*>(p), kDateChars);
}

void decode_flags(uint8_t flags, SauceRecord& out) {
  out.flags = flags;
  out.ice = (flags & 1) != 0;
  const unsigned spacing = (flags >> 1) & 3u, aspect = (flags >> 3) & 3u;
  out.spacing = spacing == 1 ? SauceSpacing::eight
                : spacing == 2 ? SauceSpacing::nine : SauceSpacing::none;
  out.aspect = aspect == 1 ? SauceAspect::legacy
               : aspect == 2 ? SauceAspect::square : SauceAspect::none;
}

// The comment lines before the record at `rec`, when the block the count asks for is
// there whole ("COMNT" and the lines); `before` is how many bytes of tail precede `rec`.
// Returns the block's size, 0 when there is none.
size_t read_comments(const unsigned char* rec, size_t before, SauceRecord& out) {
  const size_t count = rec[kCommentsAt];
  out.comments_stated = rec[kCommentsAt];
  if (count == 0) return 0;
  const size_t block = kSauceCommentIdBytes + count * kSauceCommentBytes;
  if (block > before) return 0;
  const unsigned char* start = rec - block;
  if (std::memcmp(start, "COMNT", kSauceCommentIdBytes) != 0) return 0;
  for (size_t i = 0; i < count; ++i)
    out.comments.push_back(
        field_text(start + kSauceCommentIdBytes + i * kSauceCommentBytes, kSauceCommentBytes));
  return block;
}

// The stated size holds when it is that of the data before the record and its comments,
// with or without the end-of-file mark that ends it.
void check_file_size(const unsigned char* data_end, size_t before, uint64_t data,
                     SauceRecord& out) {
  const bool mark = before > 0 && data_end[-1] == kCtrlZ;
  const uint64_t stated = out.file_size;
  out.file_size_known = stated == data || (mark && stated + 1 == data);
}

}  // namespace

bool sauce_parse(const unsigned char* tail, size_t n, uint64_t total, SauceRecord& out) {
  out = SauceRecord{};
  if (n < kSauceRecordBytes || total < n) return false;
  const unsigned char* rec = tail + n - kSauceRecordBytes;
  if (std::memcmp(rec + kIdAt, "SAUCE", 5) != 0 || std::memcmp(rec + kVersionAt, "00", 2) != 0)
    return false;
  out.title = field_text(rec + kTitleAt, kSauceTitleChars);
  out.author = field_text(rec + kAuthorAt, kSauceAuthorChars);
  out.group = field_text(rec + kGroupAt, kSauceGroupChars);
  out.date = field_date(rec + kDateAt);
  out.data_type = rec[kDataTypeAt];
  out.file_type = rec[kFileTypeAt];
  for (size_t i = 0; i < 4; ++i) out.tinfo[i] = le16(rec + kTInfoAt + 2 * i);
  decode_flags(rec[kFlagsAt], out);
  out.font = field_text(rec + kFontAt, kSauceFontChars);
  const size_t before = n - kSauceRecordBytes;
  const size_t block = read_comments(rec, before, out);
  out.file_size = le32(rec + kSizeAt);
  const unsigned char* data_end = rec - block;
  check_file_size(data_end, before - block, total - kSauceRecordBytes - block, out);
  if (!out.file_size_known) out.file_size = 0;
  return true;
}

namespace {

// A plain file is read from kSauceTailBytes before its end; `skipped` says how much of it
// lies before that.
void seek_to_tail(TextReader& r, uint64_t& skipped) {
  skipped = 0;
  struct stat st;
  if (r.fd < 0 || r.len != 0 || fstat(r.fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (static_cast<uint64_t>(st.st_size) <= kSauceTailBytes) return;
  const off_t at = st.st_size - static_cast<off_t>(kSauceTailBytes);
  if (lseek(r.fd, at, SEEK_SET) == at) skipped = static_cast<uint64_t>(at);
}

}  // namespace

DosError sauce_read(TextReader& r, SauceRecord& out, bool& found) {
  found = false;
  out = SauceRecord{};
  uint64_t total = 0;
  seek_to_tail(r, total);
  std::vector<unsigned char> tail;
  tail.reserve(2 * kSauceTailBytes);
  // The bytes already buffered, then block after block, keeping the last kSauceTailBytes.
  while (r.pos < r.len || text_refill(r)) {
    tail.insert(tail.end(), r.buffer.begin() + static_cast<std::ptrdiff_t>(r.pos),
                r.buffer.begin() + static_cast<std::ptrdiff_t>(r.len));
    total += r.len - r.pos;
    r.pos = r.len;
    if (tail.size() > kSauceTailBytes)
      tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(kSauceTailBytes));
  }
  if (r.error != kOk) return r.error;
  found = sauce_parse(tail.data(), tail.size(), total, out);
  return kOk;
}

const char* sauce_data_type_name(uint8_t t) {
  static const char* const kNames[] = {"None",       "Character", "Bitmap",  "Vector",
                                       "Audio",      "BinaryText", "XBin",   "Archive",
                                       "Executable"};
  return t < sizeof kNames / sizeof kNames[0] ? kNames[t] : "";
}

const char* sauce_file_type_name(uint8_t data_type, uint8_t t) {
  static const char* const kCharacter[] = {"ASCII",  "ANSi", "ANSiMation", "RIP script",
                                           "PCBoard", "Avatar", "HTML", "Source",
                                           "TundraDraw"};
  if (data_type == 1 && t < sizeof kCharacter / sizeof kCharacter[0]) return kCharacter[t];
  return "";
}

}  // namespace dosfs
