// The viewer's renderer over any file and a short key script, in any text mode and at a
// low speed. While it draws (at every timer tick, before every scroll and when the file is
// drawn) the cursor is on the screen, the geometry is that of a text mode and the scratch
// bytes behind the cells are untouched; render_file always returns, and without an Escape
// in the script it has drawn the file to its end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "backend.h"
#include "conio.h"
#include "fuzz_check.h"
#include "headless_backend.h"
#include "memory_file.h"
#include "renderer_hooks.h"
#include "screen_check.h"
#include "viewer.h"

namespace {

constexpr int kModes[] = {0, 1, 3, 7, 256};
constexpr uint16_t kSpeeds[] = {0, 0, 0, 1, 2};
constexpr size_t kMaxKeys = 4;
constexpr int64_t kMaxKeyMs = 3000;

bool drawn = false;

using fuzz::check_screen;

void on_tick() { check_screen(console::console_screen()); }
void on_drawn(const console::Screen& s) {
  check_screen(s);
  drawn = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int mode = in.PickValueInArray(kModes);
  const uint16_t speed = in.PickValueInArray(kSpeeds);
  console::KeyScript keys;
  bool escape = false;
  const size_t key_count = in.ConsumeIntegralInRange<size_t>(0, kMaxKeys);
  for (size_t i = 0; i < key_count; ++i) {
    keys.at(in.ConsumeIntegralInRange<int64_t>(0, kMaxKeyMs));
    const uint8_t k = in.ConsumeIntegral<uint8_t>();
    keys.key(k);
    escape = escape || k == 27;
  }
  const fuzz::MemoryFile file(in.ConsumeRemainingBytes<uint8_t>());

  console::console_open_headless(keys);
  fuzz::mark_scratch(console::console_screen());
  console::on_timer_tick(on_tick);
  amview::render_hooks.before_scroll = check_screen;
  amview::render_hooks.drawn = on_drawn;
  drawn = false;
  amview::render_file(file.path(), speed, mode);
  check_screen(console::console_screen());
  FUZZ_CHECK(drawn || escape, "without an Escape the file is drawn to its end");
  return 0;
}
