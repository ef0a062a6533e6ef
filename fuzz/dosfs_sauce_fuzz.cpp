// SAUCE records over any bytes: the record is outside input, so whatever the end of a file
// holds, reading it neither crashes nor yields a field longer than the record's own, a
// string that is not UTF-8, comments the record did not ask for or a flag from a bit that
// means nothing. Read from a file, the record is the one the bytes themselves give.
#include <cstdint>
#include <string>

#include "dosfs_sauce.h"
#include "fuzz_check.h"
#include "memory_file.h"
#include "utf8.h"

namespace {

// The characters of `s`, which must be well-formed UTF-8.
size_t utf8_chars(const std::string& s) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++chars) {
    char32_t cp;
    size_t len = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + i;
    FUZZ_CHECK(console::utf8_decode(p, s.size() - i, cp, len) == console::Utf8::ok,
               "a field is well-formed UTF-8");
    i += len;
  }
  return chars;
}

void check_text(const std::string& s, size_t width) {
  FUZZ_CHECK(utf8_chars(s) <= width, "a field holds no more characters than its width");
}

void check_record(const dosfs::SauceRecord& r) {
  check_text(r.title, dosfs::kSauceTitleChars);
  check_text(r.author, dosfs::kSauceAuthorChars);
  check_text(r.group, dosfs::kSauceGroupChars);
  check_text(r.font, dosfs::kSauceFontChars);
  FUZZ_CHECK(r.date.empty() || r.date.size() == 8, "a date is CCYYMMDD or nothing");
  FUZZ_CHECK(r.comments.empty() || r.comments.size() == r.comments_stated,
             "the comments are the ones the record counts, or none");
  for (const std::string& c : r.comments) check_text(c, dosfs::kSauceCommentBytes);
  FUZZ_CHECK(r.ice == ((r.flags & 1) != 0), "iCE colour is bit 0");
  const unsigned spacing = (r.flags >> 1) & 3u, aspect = (r.flags >> 3) & 3u;
  FUZZ_CHECK((r.spacing == dosfs::SauceSpacing::none) == (spacing == 0 || spacing == 3),
             "letter spacing only from 01 and 10");
  FUZZ_CHECK((r.aspect == dosfs::SauceAspect::none) == (aspect == 0 || aspect == 3),
             "aspect only from 01 and 10");
  FUZZ_CHECK(r.file_size_known || r.file_size == 0, "an untrusted size is not given");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dosfs::SauceRecord parsed;
  const bool found = dosfs::sauce_parse(data, size, size, parsed);
  if (found) check_record(parsed);

  fuzz::MemoryFile file(data, size);
  dosfs::TextReader r;
  FUZZ_CHECK(dosfs::text_open(r, file.path()) == dosfs::kOk, "the memory file opens");
  dosfs::SauceRecord read;
  bool read_found = false;
  FUZZ_CHECK(dosfs::sauce_read(r, read, read_found) == dosfs::kOk, "the memory file reads");
  FUZZ_CHECK(read_found == found, "a file's record is the one its bytes give");
  if (found) {
    FUZZ_CHECK(read.title == parsed.title && read.comments == parsed.comments &&
                   read.file_size_known == parsed.file_size_known && read.flags == parsed.flags,
               "a file's record is the one its bytes give");
  }
  return 0;
}
