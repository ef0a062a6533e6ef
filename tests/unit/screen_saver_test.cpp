// The idle screen saver on the virtual clock: its timeline, the image's placement and
// sequence, the restore before the key reaches the program, long idle, and the hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"
#include "headless_backend.h"
#include "key_decoder.h"
#include "screen_text.h"
#include "viewer.h"

using namespace console;
using testing_support::row_text;

namespace {

constexpr int kPatternCursorX = 17, kPatternCursorY = 5;
constexpr TextAttribute kPatternAttribute = 0x1E;  // yellow on blue
constexpr int kCols = 80;

// The PC timer's tick n (from the console's opening), in microseconds.
int64_t tick_due_us(int64_t n) { return n * 65536 * 1000000 / 1193182; }
// A moment (ms) after tick n and before tick n + 1.
int64_t after_tick_ms(int64_t n) { return (tick_due_us(n) + tick_due_us(n + 1)) / 2000; }

// A screen of varied cells, so any stray write or a wrong restore shows.
void fill_pattern() {
  Screen& s = console_screen();
  for (int i = 0; i < kImageBytes / 2; ++i) {
    s.video[2 * i] = static_cast<uint8_t>('!' + i % 90);
    s.video[2 * i + 1] = static_cast<uint8_t>(i % 127 + 1);
  }
  gotoxy(kPatternCursorX, kPatternCursorY);
  set_text_attribute(kPatternAttribute);
}

std::vector<uint8_t> cells() {
  const Screen& s = console_screen();
  return std::vector<uint8_t>(s.video, s.video + kImageBytes);
}

// The screen the saver shows with its image's run starting at row 1 + r, column 1 + c:
// blanks black on black before it, the image's cells after it up to the screen's end.
std::vector<uint8_t> saver_screen(int r, int c) {
  std::vector<uint8_t> v(kImageBytes);
  for (int i = 0; i < kImageBytes / 2; ++i) v[2 * i] = ' ', v[2 * i + 1] = 0x00;
  int offset = (r * kCols + c) * 2;
  std::memcpy(v.data() + offset, amview::SaverImage, kImageBytes - offset);
  return v;
}

// Where image k of a run (from 0) starts, as offsets from row 1 and column 1: the same in
// every run. The first twelve, and the two a half hour of idle comes to.
constexpr std::pair<int, int> kFirstPlaces[] = {
    {6, 29}, {2, 4}, {0, 2}, {6, 31}, {6, 15}, {4, 7},
    {0, 1},  {5, 4}, {4, 15}, {0, 15}, {3, 5}, {6, 33},
};
constexpr int kHalfHourImage = 319;
constexpr std::pair<int, int> kHalfHourPlaces[] = {{9, 19}, {0, 14}};  // images 319, 320

struct Snapshot {
  int64_t ticks = 0;
  std::vector<uint8_t> cells;
  bool saved = false;
  int cursor_x = 0, cursor_y = 0;
  TextAttribute attribute = 0;
};

// Probes that record the screen after given ticks.
KeyScript& snap_after(KeyScript& script, std::vector<Snapshot>& out, int64_t tick) {
  return script.at(after_tick_ms(tick)).probe([&out, tick](const Screen& s) {
    Snapshot snap;
    snap.ticks = static_cast<int64_t>(ticks_delivered());
    EXPECT_EQ(snap.ticks, tick) << "probe timing";
    snap.cells = cells();
    snap.saved = amview::screen_saved;
    snap.cursor_x = s.cursor_x;
    snap.cursor_y = s.cursor_y;
    snap.attribute = s.attribute;
    out.push_back(std::move(snap));
  });
}

class SaverTest : public ::testing::Test {
 protected:
  // Opens the console on `script`, draws the pattern and starts the saver as start-up does.
  void start(KeyScript script) {
    console_open_headless(std::move(script));
    fill_pattern();
    pattern_ = cells();
    amview::screen_saved = false;
    amview::idle_limit = amview::compute_idle_limit(amview::idle_minutes);
    amview::install_saver_hooks();
  }
  void TearDown() override { amview::remove_saver_hooks(); }

  std::vector<uint8_t> pattern_;
};

TEST(SaverLimit, IdleLimitIsMinutesTimes18Point2Times60) {
  const std::pair<int, int32_t> cases[] = {{1, 1092}, {2, 2184}, {5, 5460}, {0, 0}};
  for (auto [minutes, ticks] : cases) EXPECT_EQ(amview::compute_idle_limit(minutes), ticks);
}

TEST(SaverRandom, GivesEveryValueBelowNAndNothingElse) {
  for (int n : {10, 35}) {
    uint32_t state = amview::kSaverRandomStart;
    std::vector<int> seen(n, 0);
    for (int i = 0; i < 10000; ++i) {
      int v = amview::saver_random(state, n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
      ++seen[v];
    }
    for (int v = 0; v < n; ++v) EXPECT_GT(seen[v], 10000 / n / 2) << n << " " << v;
  }
}

enum class Shows { program, image };

struct TimelineCase {
  int64_t ticks;
  Shows shows;
  bool saved;
  int place;  // which image place (from 0) when the image shows
};

TEST_F(SaverTest, TimelineFromTheLastKeyboardEvent) {
  const TimelineCase cases[] = {
      {1093, Shows::program, false, 0}, {1094, Shows::program, true, 0},
      {1099, Shows::program, true, 0},  {1100, Shows::image, true, 0},
      {1199, Shows::image, true, 0},    {1200, Shows::image, true, 1},
      {1300, Shows::image, true, 2},
  };
  std::vector<Snapshot> snaps;
  KeyScript script;
  for (const TimelineCase& c : cases) snap_after(script, snaps, c.ticks);
  script.at(after_tick_ms(1350)).key('q');
  start(script);
  EXPECT_EQ(getch(), 'q');

  ASSERT_EQ(snaps.size(), std::size(cases));
  const auto* places = kFirstPlaces;
  for (size_t i = 0; i < snaps.size(); ++i) {
    const TimelineCase& c = cases[i];
    const Snapshot& s = snaps[i];
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(s.saved, c.saved);
    EXPECT_EQ(s.attribute, c.saved ? 0x00 : kPatternAttribute);
    if (c.shows == Shows::program) {
      EXPECT_EQ(s.cells, pattern_);
      EXPECT_EQ(std::make_pair(s.cursor_x, s.cursor_y), std::make_pair(kPatternCursorX, kPatternCursorY));
      continue;
    }
    auto [r, col] = places[c.place];
    EXPECT_EQ(s.cells, saver_screen(r, col));
    EXPECT_EQ(std::make_pair(s.cursor_x, s.cursor_y), std::make_pair(1, 1));
    // The image's text is on its row 8, columns 26-54, so it lands on row 8 + r from
    // column 26 + c, its tail going on at column 1 of the next row when it passes 80.
    std::string text = "ANSI Orbit v0.9\xE1 Screen Saver";
    Screen view;
    std::memcpy(view.video, s.cells.data(), kImageBytes);
    int head = std::min<int>(text.size(), kCols - (25 + col));
    EXPECT_EQ(row_text(view, 8 + r, 26 + col, head), text.substr(0, head));
    if (head < static_cast<int>(text.size())) {
      EXPECT_EQ(row_text(view, 9 + r, 1, text.size() - head), text.substr(head));
    }
  }
}

// Records, as the key reaches the handler the saver chains to, whether the program's
// screen and cursor were already back.
std::vector<uint8_t> g_expected_cells;
std::vector<bool> g_restored_before_key;  // one entry per key that reached the spy
KeyHandler g_inner_key = nullptr;
void spy_key(const KeyEvent& e) {
  const Screen& s = console_screen();
  g_restored_before_key.push_back(std::vector<uint8_t>(s.video, s.video + kImageBytes) == g_expected_cells &&
                                  s.cursor_x == kPatternCursorX && s.cursor_y == kPatternCursorY);
  g_inner_key(e);
}

TEST_F(SaverTest, KeyPutsScreenAndCursorBackBeforeTheProgramGetsIt) {
  for (int64_t key_tick : {1097, 1250}) {  // before the first image, and while it shows
    SCOPED_TRACE(key_tick);
    console_open_headless(KeyScript().at(after_tick_ms(key_tick)).key('q'));
    fill_pattern();
    g_expected_cells = cells();
    g_restored_before_key.clear();
    g_inner_key = on_key_event(spy_key);  // installed before the saver: it runs after it
    amview::screen_saved = false;
    amview::idle_limit = amview::compute_idle_limit(amview::idle_minutes);
    amview::install_saver_hooks();
    EXPECT_EQ(getch(), 'q');
    EXPECT_EQ(g_restored_before_key, std::vector<bool>{true});
    EXPECT_EQ(cells(), g_expected_cells);
    EXPECT_EQ(wherex(), kPatternCursorX);
    EXPECT_EQ(wherey(), kPatternCursorY);
    EXPECT_EQ(text_attribute(), 0x00);  // black on black until the program sets a colour
    EXPECT_FALSE(amview::screen_saved);
    EXPECT_EQ(amview::idle_ticks, 0);
    amview::remove_saver_hooks();
  }
}

// Bytes the terminal sent that stand for no PC key (unknown sequences) are keyboard events
// all the same: they end the saver and start the count again, and give the program
// nothing.
TEST_F(SaverTest, AKeyboardEventWithoutAKeyEndsTheSaver) {
  KeyDecoder decoder;
  const std::string unmapped = "\x1b[99~\x1bOz";
  decoder.feed(reinterpret_cast<const uint8_t*>(unmapped.data()), unmapped.size(), 0);
  std::vector<KeyEvent> events;
  for (KeyEvent k; decoder.next(k);) events.push_back(k);
  ASSERT_EQ(events.size(), 2u);
  std::vector<Snapshot> snaps;
  int32_t idle_after = -1;
  KeyScript script;
  script.at(after_tick_ms(1250));  // the image shows
  for (const KeyEvent& e : events) {
    ASSERT_TRUE(is_keyless(e));
    script.keyless();
  }
  snap_after(script, snaps, 1260);
  script.probe([&idle_after](const Screen&) { idle_after = amview::idle_ticks; });
  script.at(after_tick_ms(1270)).key('q');
  start(script);
  EXPECT_EQ(getch(), 'q');  // nothing came before it
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].cells, pattern_);
  EXPECT_FALSE(snaps[0].saved);
  EXPECT_EQ(snaps[0].cursor_x, kPatternCursorX);
  EXPECT_EQ(snaps[0].cursor_y, kPatternCursorY);
  EXPECT_EQ(idle_after, 1260 - 1250);
}

TEST_F(SaverTest, EarlyKeyOnlyResetsTheCount) {
  std::vector<Snapshot> snaps;
  KeyScript script;
  script.at(after_tick_ms(1000)).key('a');
  snap_after(script, snaps, 1010);
  snap_after(script, snaps, 1000 + 1093);
  snap_after(script, snaps, 1000 + 1094);
  snap_after(script, snaps, 1000 + 1100);
  script.at(after_tick_ms(2150)).key('b');
  start(script);
  std::memset(amview::SavedScreen, 'X', sizeof amview::SavedScreen);  // a restore would show
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 'b');
  ASSERT_EQ(snaps.size(), 4u);
  EXPECT_EQ(snaps[0].cells, pattern_);
  EXPECT_EQ(snaps[0].attribute, kPatternAttribute);
  EXPECT_EQ(snaps[1].cells, pattern_);
  EXPECT_FALSE(snaps[1].saved);
  EXPECT_TRUE(snaps[2].saved);
  auto [r, c] = kFirstPlaces[0];
  EXPECT_EQ(snaps[3].cells, saver_screen(r, c));
}

TEST_F(SaverTest, TwoIdlePeriodsSaveAfreshAndContinueOneSequence) {
  std::vector<Snapshot> snaps;
  KeyScript script;
  snap_after(script, snaps, 1100);
  snap_after(script, snaps, 1200);
  script.at(after_tick_ms(1250)).key('1');
  snap_after(script, snaps, 1250 + 1100);
  snap_after(script, snaps, 1250 + 1200);
  script.at(after_tick_ms(2500)).key('2');
  // The same script in two runs: the places come out the same.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    snaps.clear();
    start(script);
    EXPECT_EQ(getch(), '1');
    EXPECT_EQ(cells(), pattern_);
    gotoxy(1, 1);
    cputs("second screen");
    std::vector<uint8_t> second = cells();
    EXPECT_EQ(getch(), '2');
    EXPECT_EQ(cells(), second);  // the second period saved the screen as it was then
    EXPECT_EQ(wherex(), 14);
    ASSERT_EQ(snaps.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      auto [r, c] = kFirstPlaces[i];
      std::vector<uint8_t> want = saver_screen(r, c);
      EXPECT_EQ(snaps[i].cells, want) << "image " << i;
    }
    amview::remove_saver_hooks();
  }
}

TEST_F(SaverTest, HalfAnHourOfIdleStillMovesTheImageAndAKeyStillRestores) {
  constexpr int64_t kHalfHourTicks = 33000;  // more than 30 minutes at 18.2 a second
  std::vector<Snapshot> snaps;
  KeyScript script;
  snap_after(script, snaps, kHalfHourTicks);
  snap_after(script, snaps, kHalfHourTicks + 99);
  snap_after(script, snaps, kHalfHourTicks + 100);
  script.at(after_tick_ms(kHalfHourTicks + 120)).key(' ');
  start(script);
  EXPECT_EQ(getch(), ' ');
  EXPECT_EQ(cells(), pattern_);
  EXPECT_EQ(wherex(), kPatternCursorX);
  ASSERT_EQ(snaps.size(), 3u);
  // Image k (from 0) is drawn at tick 1100 + 100 k.
  static_assert((kHalfHourTicks - 1100) / 100 == kHalfHourImage);
  auto [r0, c0] = kHalfHourPlaces[0];
  auto [r1, c1] = kHalfHourPlaces[1];
  EXPECT_EQ(snaps[0].cells, saver_screen(r0, c0));
  EXPECT_EQ(snaps[1].cells, saver_screen(r0, c0));
  EXPECT_EQ(snaps[2].cells, saver_screen(r1, c1));
}

TEST_F(SaverTest, IdleCountNeverWrapsAndTheImageKeepsItsBeat) {
  // The count is set close to the 32-bit limit while the image shows; a thousand ticks
  // later it has not wrapped, the saver is still active and the image still moves exactly
  // when the count passes a multiple of 100, and the key still restores.
  constexpr int32_t kNearLimit = 2147482950;  // 50 ticks before a multiple of 100
  std::vector<Snapshot> snaps;
  std::vector<int32_t> counts;
  KeyScript script;
  script.at(after_tick_ms(1150)).probe([](const Screen&) { amview::idle_ticks = kNearLimit; });
  for (int64_t t : {1150 + 49, 1150 + 50, 1150 + 149, 1150 + 150, 1150 + 1000}) {
    snap_after(script, snaps, t);
    script.probe([&counts](const Screen&) { counts.push_back(amview::idle_ticks); });
  }
  script.at(after_tick_ms(1150 + 1010)).key('k');
  start(script);
  EXPECT_EQ(getch(), 'k');
  EXPECT_EQ(cells(), pattern_);
  ASSERT_EQ(snaps.size(), 5u);
  auto image = [](int k) { return saver_screen(kFirstPlaces[k].first, kFirstPlaces[k].second); };
  EXPECT_EQ(snaps[0].cells, image(0));
  EXPECT_EQ(snaps[1].cells, image(1));
  EXPECT_EQ(snaps[2].cells, image(1));
  EXPECT_EQ(snaps[3].cells, image(2));
  EXPECT_EQ(snaps[4].cells, image(10));  // drawn at tick 2100: the beat held
  for (int32_t n : counts) EXPECT_GT(n, amview::idle_limit);
  EXPECT_TRUE(snaps[4].saved);
}

TEST_F(SaverTest, ProgramGoesOnDrawingUnderTheSaver) {
  // The main flow writes a character every 200 ms until a key, as a slow render does.
  std::vector<Snapshot> snaps;
  KeyScript script;
  snap_after(script, snaps, 1094);
  script.at(after_tick_ms(1500)).key(27);
  start(script);
  gotoxy(1, 10);
  int written = 0, written_after_save = 0;
  while (!kbhit()) {
    putch('#');
    ++written;
    if (amview::screen_saved) ++written_after_save;
    delay(200);
  }
  EXPECT_EQ(getch(), 27);
  EXPECT_GT(written_after_save, 20);  // it was never held up
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(cells(), snaps[0].cells);  // the screen as it was when the saver started
  EXPECT_EQ(row_text(console_screen(), 10, 1, 3), "###");
}

int g_outer_ticks = 0;
TickHandler g_inner_tick = nullptr;
void spy_tick() {
  ++g_outer_ticks;
  g_inner_tick();
}
KeyHandler g_inner_key2 = nullptr;
int g_keys_seen = 0;
void spy_key2(const KeyEvent& e) {
  ++g_keys_seen;
  g_inner_key2(e);
}

TEST_F(SaverTest, HooksChainAndRemovingPutsThePreviousHandlersBack) {
  console_open_headless(KeyScript().at(after_tick_ms(100)).key('a').at(after_tick_ms(3000)).key('b'));
  fill_pattern();
  std::vector<uint8_t> pattern = cells();
  g_outer_ticks = 0;
  g_keys_seen = 0;
  g_inner_tick = on_timer_tick(spy_tick);
  g_inner_key2 = on_key_event(spy_key2);
  amview::install_saver_hooks();
  amview::install_saver_hooks();  // a second install must not chain the saver to itself
  EXPECT_TRUE(amview::saver_hooks_installed());
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(g_keys_seen, 1);
  EXPECT_EQ(g_outer_ticks, 100);  // every tick goes on to the previous handler
  amview::remove_saver_hooks();
  EXPECT_FALSE(amview::saver_hooks_installed());
  EXPECT_EQ(on_key_event(spy_key2), spy_key2);
  EXPECT_EQ(on_timer_tick(spy_tick), spy_tick);
  // With the saver gone, a long idle leaves the screen alone.
  EXPECT_EQ(getch(), 'b');
  EXPECT_EQ(cells(), pattern);
  EXPECT_EQ(g_outer_ticks, 3000);
  on_key_event(g_inner_key2);
  on_timer_tick(g_inner_tick);
}

}  // namespace
