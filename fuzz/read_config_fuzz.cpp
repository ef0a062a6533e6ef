// read_config over any CONFIG. A byte order mark at the start is skipped and CR LF, CR and
// LF end a line. The settings are line 1 whole (up to the longest path kept),
// line 2 cut to 12 characters, and the low 16 bits of the next number on any later line, 0
// when there is none. A speed that is not a number ends the viewer through error_end (error
// 106), and a file that looks saved as UTF-16 ends it with its own message, neither of which
// a fuzz run can survive, so such files are told apart beforehand with the same text
// services and only the others are read.
#include <string>

#include "dosfs.h"
#include "fuzz_check.h"
#include "headless_backend.h"
#include "memory_file.h"
#include "viewer.h"

namespace {

constexpr size_t kLongestDirectory = amview::kMaxConfigDirectory;

// The settings the file holds as the text services read them; false when the file looks
// UTF-16 or the speed is not a number.
bool expected_settings(const std::string& path, amview::ViewerConfig& want) {
  dosfs::TextReader r;
  FUZZ_CHECK(dosfs::text_open(r, path) == dosfs::kOk, "a memory file opens");
  if (dosfs::text_looks_utf16(r)) return false;
  dosfs::text_skip_bom(r);
  want.directory = dosfs::text_read_setting(r, kLongestDirectory);
  dosfs::text_skip_setting_line(r);
  want.mask = dosfs::text_read_setting(r, amview::kMaxMask);
  dosfs::text_skip_setting_line(r);
  int32_t value = 0;
  bool found = false;
  if (dosfs::text_read_number(r, value, found) != dosfs::kOk) return false;
  want.speed = static_cast<int16_t>(static_cast<uint16_t>(value));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = false;
  if (!opened) console::console_open_headless();
  opened = true;
  const fuzz::MemoryFile file(data, size);
  amview::ViewerConfig want;
  if (!expected_settings(file.path(), want)) return 0;

  dosfs::TextReader r;
  FUZZ_CHECK(dosfs::text_open(r, file.path()) == dosfs::kOk, "a memory file opens");
  amview::viewer_config = amview::ViewerConfig{"unset", "unset", -1};
  amview::read_config(r);
  const amview::ViewerConfig& got = amview::viewer_config;
  FUZZ_CHECK(got.mask.size() <= amview::kMaxMask, "the mask is cut to 12");
  FUZZ_CHECK(got.directory.size() <= kLongestDirectory, "the directory is at most a path");
  FUZZ_CHECK(got.directory == want.directory, "line 1 is the directory, whole");
  FUZZ_CHECK(got.mask == want.mask, "line 2 is the mask");
  FUZZ_CHECK(amview::setting_storable(got.directory, kLongestDirectory) &&
                 amview::setting_storable(got.mask, amview::kMaxMask),
             "what is read holds no line end, so it is written back as it was read");
  FUZZ_CHECK(got.speed == want.speed, "the speed is the number's low 16 bits, or 0");
  return 0;
}
