// Keys, the keyboard event chain, timer ticks and delays on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backend.h"
#include "conio.h"
#include "headless_backend.h"
#include "stream_backend.h"
#include "screen_text.h"

using namespace console;
using testing_support::row_text;

namespace {

std::vector<std::string> g_trace;
KeyHandler g_prev_a = nullptr, g_prev_b = nullptr;
TickHandler g_prev_tick = nullptr;
int g_ticks_seen = 0;
bool g_queue_empty_when_outer_ran = false;

void handler_a(const KeyEvent& e) {
  g_trace.push_back("a" + std::to_string(e.ascii));
  g_prev_a(e);
}
void handler_b(const KeyEvent& e) {
  g_trace.push_back("b" + std::to_string(e.ascii));
  g_queue_empty_when_outer_ran = !kbhit();
  g_prev_b(e);
}
void count_ticks() {
  ++g_ticks_seen;
  g_prev_tick();
}

TEST(Keyboard, ExtendedKeyGivesZeroThenScanCode) {
  console_open_headless(KeyScript().ext(scan::kF1).key('x'));
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 0);
  EXPECT_TRUE(kbhit());  // the scan code waits
  EXPECT_EQ(getch(), scan::kF1);
  EXPECT_EQ(getch(), 'x');
}

TEST(Keyboard, LaterHandlerRunsFirstAndKeyReachesQueueLast) {
  g_trace.clear();
  console_open_headless(KeyScript().at(100).key('k'));
  g_prev_a = on_key_event(handler_a);
  g_prev_b = on_key_event(handler_b);
  EXPECT_EQ(getch(), 'k');
  EXPECT_EQ(g_trace, (std::vector<std::string>{"b107", "a107"}));
  EXPECT_TRUE(g_queue_empty_when_outer_ran);
  // removing restores the chain
  on_key_event(g_prev_b);
  EXPECT_EQ(on_key_event(g_prev_a), handler_a);
}

TEST(Keyboard, KeyArrivesOnlyAtItsTime) {
  console_open_headless(KeyScript().at(500).key('z'));
  EXPECT_FALSE(kbhit());
  delay(499);
  EXPECT_FALSE(kbhit());
  delay(1);
  EXPECT_TRUE(kbhit());
}

TEST(Keyboard, EndOfInputNeverHangs) {
  console_open_headless(KeyScript().key('a'));
  EXPECT_FALSE(input_ended());
  EXPECT_EQ(getch(), 'a');
  EXPECT_TRUE(input_ended());
  EXPECT_EQ(getch(), 27);  // Escape: the way out of every screen
}

TEST(Ticks, AVirtualMinuteHas1092TicksDeliveredInOrderWithKeys) {
  g_ticks_seen = 0;
  console_open_headless(KeyScript().at(60000).key('x'));
  g_prev_tick = on_timer_tick(count_ticks);
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(g_ticks_seen, 1092);
  EXPECT_EQ(clock_ms(), 60000u);
  on_timer_tick(g_prev_tick);
}

TEST(Ticks, NoTickLostAcrossManySmallDelays) {
  g_ticks_seen = 0;
  console_open_headless();
  g_prev_tick = on_timer_tick(count_ticks);
  for (int i = 0; i < 6000; ++i) delay(10);
  EXPECT_EQ(clock_ms(), 60000u);
  EXPECT_EQ(g_ticks_seen, 1092);
  on_timer_tick(g_prev_tick);
}

// A clock that, like a real sleep, always wakes a little after the deadline it was given.
class OversleepingBackend final : public Backend {
 public:
  static constexpr int64_t kOversleepUs = 300;
  int64_t now_us() override { return now_; }
  void poll_keys(std::vector<TimedKey>&) override {}
  void wait_keys(int64_t deadline_us, std::vector<TimedKey>&) override {
    if (deadline_us > now_) now_ = deadline_us + kOversleepUs;
  }
  bool input_ended() override { return true; }
  void present(const Screen&, bool) override {}
  bool stdout_is_screen() override { return true; }
  void restore() override {}
  void work(int64_t us) { now_ += us; }

 private:
  int64_t now_ = 0;
};

TEST(Delay, RunOfDelaysKeepsAbsoluteDeadlinesSoOversleepDoesNotAddUp) {
  auto* backend = new OversleepingBackend;
  console_open_with(backend);
  for (int i = 0; i < 200; ++i) {
    delay(2);
    backend->work(50);  // a little drawing between the delays
  }
  // 200 x 2 ms to absolute deadlines; only the last wake-up's lateness and work remain.
  int64_t took = backend->now_us();
  EXPECT_GE(took, 400000);
  EXPECT_LE(took, 400000 + OversleepingBackend::kOversleepUs + 50);
  // A delay long after the last one starts from now, not from the old deadline.
  backend->work(1000000);
  int64_t before = backend->now_us();
  delay(10);
  EXPECT_GE(backend->now_us() - before, 10000);
  console_open_headless();
}

struct LineCase {
  const char* name;
  std::string keys;
  size_t max;
  std::string want;
  std::string echo;  // row 1 from column 1 afterwards
};

class ReadLineKeys : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineKeys, EditsAndEchoes) {
  const LineCase& c = GetParam();
  console_open_headless(KeyScript().text(c.keys));
  EXPECT_EQ(read_line(c.max), c.want);
  EXPECT_EQ(row_text(console_screen(), 1, 1, static_cast<int>(c.echo.size())), c.echo);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadLineKeys,
    ::testing::Values(LineCase{"plain", "hello\n", 99, "hello", "hello "},
                      LineCase{"backspace", "helo\bp\n", 99, "help", "help "},
                      LineCase{"backspace_on_empty", "\b\bok\n", 99, "ok", "ok"},
                      LineCase{"escape_clears", "wrong\x1bright\n", 99, "right", "right "},
                      LineCase{"control_keys_dropped", "a\x01\tb\n", 99, "ab", "ab "},
                      LineCase{"cut_to_max", "abcdefgh\n", 3, "abc", "abcdefgh"},
                      LineCase{"end_of_input_midway", "part", 99, "part", "part"},
                      LineCase{"end_of_input_at_once", "", 99, "", " "}),
    [](const auto& info) { return info.param.name; });

TEST(ReadLine, EnterGoesToColumnOneOfTheNextRowScrollingOnTheLast) {
  console_open_headless(KeyScript().text("one\n"));
  gotoxy(30, 25);
  cputs("top");
  gotoxy(30, 25);
  read_line(10);
  EXPECT_EQ(wherex(), 1);
  EXPECT_EQ(wherey(), 25);
  EXPECT_EQ(row_text(console_screen(), 24, 30, 3), "one");
}

TEST(ReadLine, ExtendedKeysAreIgnoredAndLinesStopAt126) {
  KeyScript s;
  s.ext(scan::kLeft).text(std::string(200, 'x') + "\n");
  console_open_headless(s);
  std::string line = read_line(255);
  EXPECT_EQ(line, std::string(126, 'x'));
}

TEST(ReadLine, RedirectedInputIsEchoedAndLongLinesCut) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string input = "first\r\n" + std::string(130, 'y') + "tail\nlast";
  ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fds[1]);
  console_open_with(make_stream_backend(fds[0]));
  EXPECT_EQ(read_line(99), "first");
  EXPECT_EQ(row_text(console_screen(), 1, 1, 5), "first");
  EXPECT_EQ(read_line(200), std::string(126, 'y'));  // the rest of that line is dropped
  EXPECT_EQ(read_line(99), "last");
  EXPECT_EQ(read_line(99), "");  // end of input: an empty line at once
  EXPECT_TRUE(input_ended());
  console_open_headless();
  close(fds[0]);
}

}  // namespace

namespace {

// Reports on standard error whether the queue was emptied before the routine ran.
void break_routine() { fputs(console::kbhit() ? "queue kept" : "queue emptied", stderr); }

TEST(CtrlBreakDeathTest, EmptiesQueueWritesCaretCRunsRoutineAndExits) {
  EXPECT_EXIT(
      {
        console_open_headless(KeyScript().key('a').ctrl_break().key('b'));
        set_break_handler(break_routine, 255);
        kbhit();
        _exit(0);  // not reached: the break is acted on at the key read
      },
      ::testing::ExitedWithCode(255), "queue emptied");
}

TEST(CtrlBreak, IsNoticedOnlyAtAWriteOrKeyRead) {
  // gotoxy is neither: the break waits for the next write, which ends the program.
  EXPECT_EXIT(
      {
        console_open_headless(KeyScript().ctrl_break());
        set_break_handler(nullptr, 7);
        gotoxy(2, 2);
        if (wherex() != 2) _exit(1);
        putch('x');
        _exit(0);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
