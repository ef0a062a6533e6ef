// iCE colours: art drawn for a VGA with its blink bit turned off, where that bit makes the
// background bright instead. DOS showed such a piece blinking, and so does the viewer by
// default; asked to (AM_ICE=auto) it reads the piece's SAUCE record and, when the record
// sets the iCE flag, shows the piece with bright backgrounds (video_memory's flag, which
// view_selection sets and clears around the piece).
#include <cstdlib>
#include <cstring>

#include "dosfs_pack.h"
#include "dosfs_sauce.h"
#include "viewer.h"

namespace amview {
namespace {

// A member that expands without end is read no further than this for its record.
constexpr uint64_t kRecordReadBound = 16ull * 1024 * 1024;

}  // namespace

bool ice_colours_asked() {
  const char* v = std::getenv("AM_ICE");
  return v && std::strcmp(v, "auto") == 0;
}

bool piece_sets_ice(const std::string& name, const ListedFile& file) {
  dosfs::MemberRead bounded;
  bounded.max_bytes = kRecordReadBound;
  ListedFile reading = file;
  if (!reading.pack.empty() && reading.read == nullptr) reading.read = &bounded;
  dosfs::TextReader r;
  if (listed_file_open(r, name, reading) != dosfs::kOk) return false;
  dosfs::SauceRecord record;
  bool found = false;
  const bool read = dosfs::sauce_read(r, record, found) == dosfs::kOk;
  dosfs::text_close(r);
  return read && found && record.ice;
}

}  // namespace amview
