// The idle screen saver: after a minute without a keyboard event it saves the screen and
// the cursor, blanks the screen and shows SaverImage at a random place that changes every
// 100 timer ticks; the next keyboard event puts screen and cursor back before the key goes
// on to the program. Two handlers on the console's hooks, each chaining to the one
// installed before it. The console runs them between its operations, never inside one, so
// they share the screen, cursor and attribute with the main flow without a lock.
#include <cstring>

#include "video_memory.h"
#include "viewer.h"

namespace amview {
namespace {

// The PC timer gives 18.2 ticks a second, so a minute is 18.2 x 60 = 1092 ticks; counted
// in tenths of a tick so the product stays exact.
constexpr int64_t kTickTenthsPerSecond = 182;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int kImageMoveTicks = 100;  // the image moves when idle_ticks is a multiple of this
constexpr int kRowOffsets = 10;       // the image's run starts on row 1 + random(10)
constexpr int kColumnOffsets = 35;    // ... and column 1 + random(35)
constexpr int kColumns = 80;
constexpr int kCellBytes = 2;

// idle_ticks never wraps: when it reaches the ceiling (about 3.5 years of idle time) it is
// stepped back by a multiple of kImageMoveTicks, so the count stays far above idle_limit,
// the saver stays active and the image keeps moving on the same beat.
constexpr int32_t kIdleTicksCeiling = 2000000000;
constexpr int32_t kIdleTicksStepBack = 1000000000;
static_assert(kIdleTicksCeiling % kImageMoveTicks == 0 && kIdleTicksStepBack % kImageMoveTicks == 0,
              "the step back must keep the image's beat");

console::TickHandler previous_tick_handler = nullptr;
console::KeyHandler previous_key_handler = nullptr;
bool hooks_installed = false;
uint32_t random_state = kSaverRandomStart;

// The scratch bytes behind the cells, which carry the cursor position with the screen.
uint8_t* scratch_bytes() { return console::video_memory().video + console::kImageBytes; }

// Blanks the screen and copies SaverImage as one run of 2000 cells from row 1 + r,
// column 1 + c; what would fall past row 25, column 80 is not written.
void draw_saver_image() {
  console::clrscr();
  int r = saver_random(random_state, kRowOffsets);  // the row first, then the column
  int c = saver_random(random_state, kColumnOffsets);
  int offset_bytes = (r * kColumns + c) * kCellBytes;
  std::memcpy(console::video_memory().video + offset_bytes, SaverImage,
              static_cast<size_t>(console::kImageBytes - offset_bytes));
}

}  // namespace

bool screen_saved = false;
int32_t idle_limit = compute_idle_limit(idle_minutes);
int32_t idle_ticks = 0;
uint8_t SavedScreen[console::kVideoBytes] = {};

// The idle limit in ticks for `minutes`: minutes x 18.2 x 60, truncated.
int32_t compute_idle_limit(int minutes) {
  if (minutes <= 0) return 0;
  int64_t ticks = static_cast<int64_t>(minutes) * kTickTenthsPerSecond * kSecondsPerMinute / 10;
  // A limit at or above the ceiling could never be passed; no setting comes near it.
  return ticks < kIdleTicksStepBack ? static_cast<int32_t>(ticks) : kIdleTicksStepBack - 1;
}

// xorshift32 (shifts 13, 17, 5), scaled to 0..n-1 by a multiply and shift.
int32_t saver_random(uint32_t& state, int32_t n) {
  if (n <= 0) return 0;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<int32_t>((static_cast<uint64_t>(state) * static_cast<uint32_t>(n)) >> 32);
}

// On every timer tick: counts, and once past the limit keeps the attribute black on black,
// saves the screen on the first active tick and moves the image every 100 ticks.
void saver_tick_handler() {
  if (idle_ticks > idle_limit) {
    ++idle_ticks;
    if (idle_ticks >= kIdleTicksCeiling) idle_ticks -= kIdleTicksStepBack;
    console::textbackground(0);
    console::textcolor(0);
    if (!screen_saved) {
      uint8_t* scratch = scratch_bytes();
      scratch[0] = static_cast<uint8_t>(console::wherex());
      scratch[1] = static_cast<uint8_t>(console::wherey());
      console::gettext(SavedScreen, true);
      screen_saved = true;
    }
    if (idle_ticks % kImageMoveTicks == 0) draw_saver_image();
  } else {
    ++idle_ticks;
  }
  if (previous_tick_handler) previous_tick_handler();
}

// On every keyboard event: puts the saved screen and cursor back if the saver was active,
// starts the count again, then lets the key go on to the program.
void saver_key_handler(const console::KeyEvent& event) {
  if (screen_saved) {
    console::puttext(SavedScreen, true);
    const uint8_t* scratch = scratch_bytes();
    console::gotoxy(scratch[0], scratch[1]);
  }
  screen_saved = false;
  idle_ticks = 0;
  if (previous_key_handler) previous_key_handler(event);
}

// Puts the saver on the hooks: the keyboard first, then the timer. The generator starts
// from its fixed state, so every run shows the same sequence of places.
void install_saver_hooks() {
  if (hooks_installed) return;  // a second install would chain the saver to itself
  previous_key_handler = console::on_key_event(saver_key_handler);
  previous_tick_handler = console::on_timer_tick(saver_tick_handler);
  random_state = kSaverRandomStart;
  idle_ticks = 0;
  hooks_installed = true;
}

// Puts the handlers recorded at installation back: the keyboard first, then the timer.
void remove_saver_hooks() {
  if (!hooks_installed) return;
  console::on_key_event(previous_key_handler);
  console::on_timer_tick(previous_tick_handler);
  previous_key_handler = nullptr;
  previous_tick_handler = nullptr;
  hooks_installed = false;
}

// True between install_saver_hooks and remove_saver_hooks.
bool saver_hooks_installed() { return hooks_installed; }

}  // namespace amview
