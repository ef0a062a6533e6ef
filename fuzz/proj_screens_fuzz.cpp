// am-proj's screen streaming over any screen file: show_screen copies it to standard output
// (the console's ANSI.SYS interpreter) in pieces up to its first Ctrl-Z. Afterwards the
// cursor is on the screen, the geometry is that of a text mode and the scratch bytes behind
// the cells are untouched; a second screen drawn over the first holds the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "am-proj.h"
#include "backend.h"
#include "conio.h"
#include "fuzz_check.h"
#include "headless_backend.h"
#include "memory_file.h"

namespace {

constexpr uint8_t kScratch[console::kScratchBytes] = {0x3C, 0xC3};

void check_screen(const console::Screen& s) {
  const console::ModeGeometry g = console::mode_geometry(s.mode);
  FUZZ_CHECK(g.mode == s.mode && g.cols == s.cols && g.rows == s.rows, "geometry of a text mode");
  FUZZ_CHECK(console::on_screen(s, s.cursor_x, s.cursor_y), "cursor on the screen");
  FUZZ_CHECK(std::memcmp(s.video + console::kImageBytes, kScratch, sizeof kScratch) == 0,
             "no write behind the cells");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t first = in.ConsumeIntegralInRange<size_t>(0, in.remaining_bytes());
  const fuzz::MemoryFile one(in.ConsumeBytes<uint8_t>(first));
  const fuzz::MemoryFile two(in.ConsumeRemainingBytes<uint8_t>());

  console::console_open_headless();
  console::Screen& s = console::console_screen();
  std::memcpy(s.video + console::kImageBytes, kScratch, sizeof kScratch);
  am_proj::show_screen(one.path().c_str());
  check_screen(s);
  am_proj::show_screen(two.path().c_str());
  check_screen(s);
  return 0;
}
