// dosfs SAUCE records: the 128-byte description an art editor appends to a file after its
// end-of-file mark (title, author, group, date, the picture's width and lines, the iCE
// colour, letter spacing and aspect flags, the font), and the comment lines before it.
// The viewer never reads past the end-of-file mark; this is for the tools that list a
// collection. A record is outside input: every field is checked on its own and a field
// that means nothing is dropped, never the whole record for it; nothing is sized or
// sought by the record's numbers beyond kSauceTailBytes from the file's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dosfs.h"

namespace dosfs {

constexpr size_t kSauceRecordBytes = 128;
constexpr size_t kSauceCommentBytes = 64;     // one comment line
constexpr size_t kSauceMaxComments = 255;     // the count is one byte
constexpr size_t kSauceCommentIdBytes = 5;    // "COMNT"
// The most of a file's end a record and its comments take: all that is ever read of it.
constexpr size_t kSauceTailBytes =
    kSauceRecordBytes + kSauceCommentIdBytes + kSauceMaxComments * kSauceCommentBytes;
// The widths of the text fields, in code page 437 characters.
constexpr size_t kSauceTitleChars = 35, kSauceAuthorChars = 20, kSauceGroupChars = 20;
constexpr size_t kSauceFontChars = 22;

// Bits 1-2 of the flags: the letter spacing the art was drawn for (none: not said, or 11).
enum class SauceSpacing { none, eight, nine };
// Bits 3-4: the pixels' aspect (legacy: stretched as a CRT showed them; none: not said).
enum class SauceAspect { none, legacy, square };

struct SauceRecord {
  // Text fields as UTF-8 (each code page 437 byte as its glyph), trailing blanks and NULs
  // trimmed.
  std::string title, author, group, font;
  std::string date;           // "CCYYMMDD" when it is a real date, else ""
  bool file_size_known = false;  // the stated size is the size of the data before it
  uint32_t file_size = 0;
  uint8_t data_type = 0;      // 1 character, 5 binary text ... (sauce_data_type_name)
  uint8_t file_type = 0;      // its meaning depends on data_type (sauce_file_type_name)
  uint16_t tinfo[4] = {};     // for character art: width, lines, 0, 0
  uint8_t comments_stated = 0;          // the record's count of comment lines
  std::vector<std::string> comments;    // the lines, when the block is there whole
  uint8_t flags = 0;          // the flags byte as stored
  bool ice = false;           // bit 0: the blink bit gives a bright background
  SauceSpacing spacing = SauceSpacing::none;
  SauceAspect aspect = SauceAspect::none;
};

// Reads the record from `tail`, the last `n` bytes of data of `total` bytes in all (n up
// to kSauceTailBytes is enough). False when its last 128 bytes are not a record ("SAUCE"
// and version "00").
bool sauce_parse(const unsigned char* tail, size_t n, uint64_t total, SauceRecord& out);

// Reads the record of the data `r` is open on, to its end (a file's last kSauceTailBytes
// only). `found` false: none. A read error is returned and nothing is found.
DosError sauce_read(TextReader& r, SauceRecord& out, bool& found);

// The name of a data type ("Character", "BinaryText" ...), or "" when it names none.
const char* sauce_data_type_name(uint8_t data_type);
// The name of a file type of that data type ("ANSi", "ASCII" ...), or "" when it has none.
const char* sauce_file_type_name(uint8_t data_type, uint8_t file_type);

}  // namespace dosfs
