// The standard-output interpreter over any bytes, delivered in several writes split where
// the input says. After every write the cursor is on the screen, the geometry is that of a
// text mode, the scratch bytes behind the cells are untouched, and, while the mode stays,
// no byte outside the mode's cells has changed.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ansi_sys.h"
#include "fuzz_check.h"
#include "screen.h"

namespace {

constexpr size_t kMaxWrites = 16;
constexpr size_t kMaxReport = 9;  // ESC [ r r ; c c R CR: the longest cursor report
constexpr int kModes[] = {0, 1, 2, 3, 7, 256};

struct CountingHost final : console::AnsiSysHost {
  void beep() override {}
  void queue_keys(const uint8_t*, size_t n) override {
    FUZZ_CHECK(n > 0 && n <= kMaxReport, "a cursor report is one short sequence");
  }
};

// True when the screen's geometry is the one its mode has.
bool geometry_valid(const console::Screen& s) {
  const console::ModeGeometry g = console::mode_geometry(s.mode);
  return g.mode == s.mode && g.cols == s.cols && g.rows == s.rows &&
         s.cols * s.rows <= console::kMaxCells;
}

// True when the bytes may change the mode (ESC [ = n h / l).
bool may_change_mode(const std::vector<uint8_t>& bytes) {
  return std::find(bytes.begin(), bytes.end(), 'h') != bytes.end() ||
         std::find(bytes.begin(), bytes.end(), 'l') != bytes.end();
}

void check_write(const console::Screen& before, const console::Screen& after,
                 const std::vector<uint8_t>& bytes) {
  FUZZ_CHECK(geometry_valid(after), "geometry of a text mode");
  FUZZ_CHECK(console::on_screen(after, after.cursor_x, after.cursor_y), "cursor on the screen");
  FUZZ_CHECK(std::memcmp(before.video + console::kImageBytes, after.video + console::kImageBytes,
                         console::kScratchBytes) == 0,
             "scratch bytes untouched");
  if (before.mode != after.mode || may_change_mode(bytes)) return;
  const size_t used = static_cast<size_t>(after.cols * after.rows) * 2;
  FUZZ_CHECK(std::memcmp(before.video + used, after.video + used, console::kImageBytes - used) == 0,
             "no cell written outside the mode's screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  console::Screen screen;
  console::screen_set_mode(screen, in.PickValueInArray(kModes));
  // Cells beyond the mode's screen and the scratch bytes hold a pattern that must stay.
  for (int i = screen.cols * screen.rows * 2; i < console::kVideoBytes; ++i)
    screen.video[i] = static_cast<uint8_t>(i * 7 + 1);
  screen.cursor_x = in.ConsumeIntegralInRange(1, screen.cols);
  screen.cursor_y = in.ConsumeIntegralInRange(1, screen.rows);
  console::AnsiSys ansi;
  console::ansi_sys_reset(ansi);
  ansi.wrap = in.ConsumeBool();
  CountingHost host;
  const size_t writes = in.ConsumeIntegralInRange<size_t>(1, kMaxWrites);
  for (size_t w = 0; w < writes && in.remaining_bytes() > 0; ++w) {
    const size_t len = w + 1 == writes ? in.remaining_bytes()
                                       : in.ConsumeIntegralInRange<size_t>(0, in.remaining_bytes());
    // Each write in a buffer of its own size, so a read past it is caught.
    std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(len);
    const console::Screen before = screen;
    console::ansi_sys_write(ansi, screen, bytes.data(), bytes.size(), host);
    check_write(before, screen, bytes);
  }
  return 0;
}
