// The ScreenStream decoder over any stream and start cell: it draws only inside the
// screen, reads no further than the length it is given (the stream sits in a buffer of
// exactly that size), and leaves the cursor, the attribute and the geometry as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

#include "backend.h"
#include "conio.h"
#include "fuzz_check.h"
#include "headless_backend.h"
#include "viewer.h"

namespace {

constexpr int kModes[] = {1, 3, 256};
constexpr size_t kMaxStream = 65535;  // the length is 16 bits

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = false;
  if (!opened) console::console_open_headless();
  opened = true;
  FuzzedDataProvider in(data, size);
  console::textmode(in.PickValueInArray(kModes));
  const int x = in.ConsumeIntegralInRange(-2, 90), y = in.ConsumeIntegralInRange(-2, 60);
  const std::vector<uint8_t> stream = in.ConsumeBytes<uint8_t>(kMaxStream);

  console::Screen& s = console::console_screen();
  const size_t used = static_cast<size_t>(s.cols * s.rows) * 2;
  for (size_t i = used; i < console::kVideoBytes; ++i) s.video[i] = static_cast<uint8_t>(i * 13 + 5);
  const console::Screen before = s;
  amview::decode_screen_stream(stream.data(), static_cast<uint16_t>(stream.size()), x, y);

  FUZZ_CHECK(s.cursor_x == before.cursor_x && s.cursor_y == before.cursor_y, "the cursor stays");
  FUZZ_CHECK(s.attribute == before.attribute, "the attribute stays");
  FUZZ_CHECK(s.mode == before.mode && s.cols == before.cols && s.rows == before.rows, "the geometry stays");
  FUZZ_CHECK(std::memcmp(s.video + used, before.video + used, console::kVideoBytes - used) == 0,
             "no cell beyond the screen");
  return 0;
}
