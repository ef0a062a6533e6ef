// The standard-output channel: on the screen through the console's interpreter, with its
// own colours and the shared cursor; redirected, the bytes unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "backend.h"
#include "conio.h"
#include "headless_backend.h"
#include "screen_text.h"

using namespace console;
using testing_support::attr_at;
using testing_support::row_text;

namespace {

TEST(StdOutput, LineFeedStartsANewLineAtColumnOne) {
  console_open_headless();
  gotoxy(10, 3);
  std_puts("ab\ncd");
  EXPECT_EQ(row_text(console_screen(), 3, 10, 2), "ab");
  EXPECT_EQ(row_text(console_screen(), 4, 1, 2), "cd");
  EXPECT_EQ(wherex(), 3);
  EXPECT_EQ(wherey(), 4);
}

TEST(StdOutput, HasItsOwnColoursAndSharesTheCursor) {
  console_open_headless();
  textcolor(14);
  textbackground(1);
  cputs("c");
  std_puts("s");
  cputs("c");
  EXPECT_EQ(row_text(console_screen(), 1, 1, 3), "csc");
  EXPECT_EQ(attr_at(console_screen(), 1, 1), 0x1E);
  EXPECT_EQ(attr_at(console_screen(), 2, 1), 0x07);
  EXPECT_EQ(attr_at(console_screen(), 3, 1), 0x1E);
}

TEST(StdOutput, RedirectedBytesGoOutUnchanged) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int saved = dup(STDOUT_FILENO);
  dup2(fds[1], STDOUT_FILENO);
  HeadlessOptions options;
  options.stdout_is_screen = false;
  console_open_headless(KeyScript(), options);
  std_printf("x\n\x1b[1m%d", 5);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(fds[1]);
  char buf[64];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "x\n\x1b[1m5");
  EXPECT_EQ(row_text(console_screen(), 1, 1, 1), " ");  // nothing drawn
}

// A backend whose standard output is a string: redirected bytes reach it, not fd 1.
class CapturingBackend final : public Backend {
 public:
  explicit CapturingBackend(std::string& out) : out_(out) {}
  int64_t now_us() override { return 0; }
  void poll_keys(std::vector<TimedKey>&) override {}
  void wait_keys(int64_t, std::vector<TimedKey>&) override {}
  bool input_ended() override { return true; }
  void present(const Screen&, bool) override {}
  bool stdout_is_screen() override { return false; }
  void write_stdout(const char* bytes, size_t n) override { out_.append(bytes, n); }
  void restore() override {}

 private:
  std::string& out_;
};

TEST(StdOutput, RedirectedBytesGoThroughTheBackend) {
  std::string out;
  console_open_with(new CapturingBackend(out));
  std_puts("a\r\n");
  std_write("b\0c", 3);
  EXPECT_EQ(out, std::string("a\r\nb\0c", 6));
  console_open_headless();  // the next test's console; this one's backend goes
}

}  // namespace
