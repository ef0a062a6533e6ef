// read_line on the headless console over any keys, as redirected input gives them: one byte
// a key (a 0 brings an extended key's scan code), each line read with its own maximum,
// until the keys run out. A line is at most 126 characters and at most its maximum, holds
// only characters from 32 up, and the echo leaves the cursor on the screen.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "backend.h"
#include "conio.h"
#include "fuzz_check.h"
#include "headless_backend.h"

namespace {

constexpr size_t kMaxLine = 126;
constexpr size_t kMaxReads = 64;
constexpr int kModes[] = {0, 1, 3, 7, 256};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int mode = in.PickValueInArray(kModes);
  const int x = in.ConsumeIntegralInRange(1, 80), y = in.ConsumeIntegralInRange(1, 50);
  std::vector<size_t> maxima;
  for (size_t i = 0; i < kMaxReads; ++i) maxima.push_back(in.ConsumeIntegralInRange<size_t>(0, 200));

  console::KeyScript keys;
  const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0 && i + 1 < bytes.size()) {
      keys.ext(bytes[++i]);
    } else {
      keys.key(bytes[i]);
    }
  }
  console::console_open_headless(keys);
  console::textmode(mode);
  console::gotoxy(x, y);  // off this mode's screen: ignored, the cursor stays home

  const console::Screen& s = console::console_screen();
  for (size_t i = 0; i < kMaxReads; ++i) {
    const std::string line = console::read_line(maxima[i]);
    FUZZ_CHECK(line.size() <= kMaxLine && line.size() <= maxima[i], "a line is cut to its maximum");
    for (char c : line) FUZZ_CHECK(static_cast<uint8_t>(c) >= 32, "only characters from 32 up");
    FUZZ_CHECK(console::on_screen(s, s.cursor_x, s.cursor_y), "the echo keeps the cursor on the screen");
    if (console::input_ended()) break;
  }
  return 0;
}
