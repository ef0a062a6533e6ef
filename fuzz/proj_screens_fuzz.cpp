// am-proj's screen streaming over any screen file: show_screen copies it to standard output
// (the console's ANSI.SYS interpreter) in pieces up to its first Ctrl-Z. Afterwards the
// cursor is on the screen, the geometry is that of a text mode and the scratch bytes behind
// the cells are untouched; a second screen drawn over the first holds the same.
#include <fuzzer/FuzzedDataProvider.h>

#include "am_proj.h"
#include "backend.h"
#include "conio.h"
#include "fuzz_check.h"
#include "headless_backend.h"
#include "memory_file.h"
#include "screen_check.h"

using fuzz::check_screen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t first = in.ConsumeIntegralInRange<size_t>(0, in.remaining_bytes());
  const fuzz::MemoryFile one(in.ConsumeBytes<uint8_t>(first));
  const fuzz::MemoryFile two(in.ConsumeRemainingBytes<uint8_t>());

  console::console_open_headless();
  console::Screen& s = console::console_screen();
  fuzz::mark_scratch(s);
  am_proj::show_screen(one.path().c_str());
  check_screen(s);
  am_proj::show_screen(two.path().c_str());
  check_screen(s);
  return 0;
}
