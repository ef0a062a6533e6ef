// am-proj's command loop and screens on the headless console: which screens each command
// line brings up, the ways the program ends, the screen streaming, where each shipped screen
// file leaves the cursor, and the credits on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "am_proj.h"
#include "am_proj_test_support.h"
#include "backend.h"
#include "conio.h"
#include "headless_backend.h"
#include "screen_text.h"

using namespace console;
using namespace am_proj_test;
using testing_support::attr_at;
using testing_support::row_text;

namespace {

constexpr unsigned kHangSeconds = 20;

// Runs the program's entry to its end with standard output in "stdout.txt" (a death
// test's child: the program always ends by exiting).
void run_program(KeyScript script, bool stdout_is_screen) {
  alarm(kHangSeconds);  // a program that never ends dies of SIGALRM and fails the test
  stdout_to("stdout.txt");
  HeadlessOptions options;
  options.stdout_is_screen = stdout_is_screen;
  console_open_headless(std::move(script), options);
  am_proj::command_loop();
}

// Replaces every screen file with one letter, so standard output shows which screens ran.
void one_letter_screens() {
  const char* letters = "MDROUCQ";  // main, dist, art, cour, music, cred, quit
  for (size_t i = 0; i < screen_files().size(); ++i)
    write_file(screen_files()[i], std::string(1, letters[i]));
}

const std::string kOpenError = "\aError opening file.\n";
const std::string kNoName = kOpenError + "Make sure you enter your name.\n";
const std::string kCreditTabs = "\n\n\t\t\t\n\t\t\t";  // what credits writes to standard output

struct CommandCase {
  const char* label;
  std::string input;
  std::string missing;  // a screen file taken away first, or ""
  std::string output;   // standard output up to the end, exit code 1 in every case
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.label; }

class CommandLoopTest : public AmProjDir, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLoopTest, RunsTheScreensOfTheCommandAndEndsWithExitCodeOne) {
  const CommandCase& c = GetParam();
  one_letter_screens();
  if (!c.missing.empty()) fs::remove(c.missing);
  KeyScript script;
  script.text(c.input);
  EXPECT_EXIT(run_program(std::move(script), false), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file("stdout.txt"), c.output);
  EXPECT_EQ(other_files(), std::vector<std::string>{"stdout.txt"});  // no application file
}

const CommandCase kCommandCases[] = {
    {"Quit", "quit\n", "", "MQ"},
    {"QuitInCapitals", "QUIT\n", "", "MQ"},
    {"QuitCapitalised", "Quit\n", "", "MQ"},
    // Not a command: the main screen again.
    {"QuitAndBlank", "quit \nquit\n", "", "MMQ"},
    {"BlankAndQuit", " quit\nquit\n", "", "MMQ"},
    {"EmptyLine", "\nquit\n", "", "MMQ"},
    {"TooLongLine", std::string(120, 'x') + "\nquit\n", "", "MMQ"},
    {"InputEndedAtPrompt", "", "", "MQ"},
    {"InputEndedWithoutEnter", "quit", "", "MQ"},
    {"Credits", "credits\nxquit\n", "", "MC" + kCreditTabs + "MQ"},
    {"CreditsAnyCase", "CrEdItS\nxquit\n", "", "MC" + kCreditTabs + "MQ"},
    // Input ends inside a form: every answer is empty, the form runs to its end.
    {"DistroAtInputEnd", "distro\n", "", "MD" + kNoName + "MQ"},
    {"ArtistAtInputEnd", "ARTIST\n", "", "MR    " + kNoName + "MQ"},
    {"CourierAtInputEnd", "courier\n", "", "MO    " + kNoName + "MQ"},
    {"MusicianAtInputEnd", "Musician\n", "", "MU    " + kNoName + "MQ"},
    // A missing screen file ends the program when it is needed, not before.
    {"MainMissing", "quit\n", "am-main.ans", kOpenError},
    {"CreditsMissingNotNeeded", "quit\n", "am-cred.ans", "MQ"},
    {"CreditsMissing", "credits\nquit\n", "am-cred.ans", "M" + kOpenError},
    {"QuitMissing", "quit\n", "am-quit.ans", "M" + kOpenError},
    {"FormMissing", "musician\nMo\n", "am-music.ans", "M" + kOpenError},
};

INSTANTIATE_TEST_SUITE_P(Commands, CommandLoopTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AmProjDir, CtrlBreakAtThePromptEndsWithExitCodeOne) {
  one_letter_screens();
  KeyScript script;
  script.text("dis").at(100).ctrl_break();  // while the prompt waits
  EXPECT_EXIT(run_program(std::move(script), false), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file("stdout.txt"), "M^C\n");
}

// An arrow key at the credits' key wait: its scan code (72, 'H' as a character) is not
// taken by the command line after it, so "quit" is read as typed (the input goes on after
// it, so only the command can end the program there).
TEST_F(AmProjDir, AnArrowKeyAtTheCreditsWaitLeavesNothingForTheCommandLine) {
  one_letter_screens();
  KeyScript script;
  script.text("credits\n").ext(scan::kUp).text("quit\ncredits\n");
  EXPECT_EXIT(run_program(std::move(script), false), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file("stdout.txt"), "MC" + kCreditTabs + "MQ");
}

// On the console's screen the message is drawn and rings the bell; when the terminal is
// put back it is said once more on standard output, so it stays readable.
TEST_F(AmProjDir, AMissingMainScreenIsShownAndSaidAgainAfterTheEnd) {
  fs::remove("am-main.ans");
  EXPECT_EXIT(
      {
        KeyScript script;
        script.text("quit\n");
        stdout_to("stdout.txt");
        console_open_headless(std::move(script));
        std::atexit([] {
          const Screen& s = console_screen();
          fprintf(stderr, "row1=[%s] beeps=%u cursor=%d,%d", row_text(s, 1, 1, 19).c_str(),
                  s.beeps, s.cursor_x, s.cursor_y);
        });
        am_proj::command_loop();
      },
      ::testing::ExitedWithCode(1), "row1=\\[Error opening file.\\] beeps=1 cursor=1,2");
  EXPECT_EQ(read_file("stdout.txt"), "Error opening file.\n");
}

// The quit screen's key prompt, and its wait: the probe runs only while the program waits.
TEST_F(AmProjDir, QuitShowsItsKeyPromptAndWaitsForAKey) {
  EXPECT_EXIT(
      {
        KeyScript script;
        script.text("quit\n").at(500).probe([](const Screen& s) {
          bool ok = row_text(s, 23, 31, 17) == "-=\xF0SlaP a KeY\xF0=-_" &&
                    attr_at(s, 31, 23) == 4 && attr_at(s, 32, 23) == 12 &&
                    attr_at(s, 33, 23) == 14 && attr_at(s, 34, 23) == 15 &&
                    attr_at(s, 43, 23) == 15 && attr_at(s, 44, 23) == 14 &&
                    attr_at(s, 45, 23) == 12 && attr_at(s, 46, 23) == 4 &&
                    attr_at(s, 47, 23) == 0 && s.cursor_x == 47 &&
                    s.cursor_y == 23;
          fputs(ok ? "prompt ok" : "prompt wrong", stderr);
        });
        script.at(1000).key('x');
        console_open_headless(std::move(script));
        am_proj::command_loop();
      },
      ::testing::ExitedWithCode(1), "prompt ok");
}

// ---- Screen streaming ----------------------------------------------------------------------

const std::string kLongLine(250, 'A');  // over 199 characters: read in pieces
const std::string kStreamFixture = kLongLine + "\r\nnext\r\n\x1a" "hidden\r\n";

TEST_F(AmProjDir, RedirectedAScreenGoesOutUnchangedUpToCtrlZOnce) {
  write_file("am-main.ans", kStreamFixture);
  int saved = dup(STDOUT_FILENO);
  stdout_to("stdout.txt");
  HeadlessOptions options;
  options.stdout_is_screen = false;
  console_open_headless(KeyScript(), options);
  am_proj::begin();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(read_file("stdout.txt"), kLongLine + "\nnext\n");
}

TEST_F(AmProjDir, OnTheScreenALongLineArrivesWholeAndNothingBehindCtrlZ) {
  write_file("am-main.ans", kStreamFixture);
  console_open_headless();
  am_proj::begin();
  const Screen& s = console_screen();
  EXPECT_EQ(row_text(s, 1), std::string(80, 'A'));
  EXPECT_EQ(row_text(s, 3), std::string(80, 'A'));
  EXPECT_EQ(row_text(s, 4, 1, 11), "AAAAAAAAAA ");
  EXPECT_EQ(row_text(s, 5, 1, 5), "next ");
  EXPECT_EQ(s.cursor_x, 1);
  EXPECT_EQ(s.cursor_y, 6);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(row_text(s, y).find("hidden"), std::string::npos);
}

// ---- The shipped screen files ------------------------------------------------------------

struct ScreenCase {
  const char* file;
  int cursor_y;  // the row the cursor is left on, 0 when the program moves it first
  int max_cursor_y;
  int free_from_y, free_to_y, free_from_x, free_to_x;  // cells the program writes on
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.file; }

class ScreenFileTest : public AmProjDir, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenFileTest, LeavesTheCursorAndTheCellsThatTheProgramNeeds) {
  const ScreenCase& c = GetParam();
  console_open_headless();
  am_proj::show_screen(c.file);
  const Screen& s = console_screen();
  if (c.cursor_y) {
    EXPECT_EQ(s.cursor_x, 1);
    EXPECT_EQ(s.cursor_y, c.cursor_y);
  }
  EXPECT_LE(s.cursor_y, c.max_cursor_y);
  for (int y = c.free_from_y; y <= c.free_to_y; ++y) {
    for (int x = c.free_from_x; x <= c.free_to_x; ++x) {
      ASSERT_EQ(testing_support::char_at(s, x, y), ' ') << x << "," << y;
      ASSERT_EQ(attr_at(s, x, y) & 0xF0, 0) << x << "," << y;
    }
  }
  // Standard output is light grey on black again for the program's own writes.
  gotoxy(80, 1);
  std_puts("x");
  EXPECT_EQ(attr_at(s, 80, 1), 0x07);
}

const ScreenCase kScreenCases[] = {
    {"am-main.ans", 0, 25, 20, 25, 33, 80},  // the prompt on row 24, the command behind it
    {"am-dist.ans", 13, 13, 13, 25, 1, 80},
    {"am-art.ans", 8, 8, 8, 25, 1, 80},
    {"am-cour.ans", 13, 13, 13, 25, 1, 80},
    {"am-music.ans", 13, 13, 13, 25, 1, 80},
    {"am-cred.ans", 17, 17, 18, 21, 1, 80},  // the credit lines on rows 20 and 21
    {"am-quit.ans", 0, 22, 23, 23, 31, 47},  // the key prompt; its "\n" must not scroll
};

INSTANTIATE_TEST_SUITE_P(Shipped, ScreenFileTest, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(3, name.size() - 7);
                         });

// ---- Credits -------------------------------------------------------------------------------

struct CreditsMoment {
  int64_t at_ms;
  const char* coder_row;   // row 13 from column 25, blanks at its end dropped
  const char* artist_row;  // row 14
};

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TEST_F(AmProjDir, CreditsPlayTheHandlesLetterByLetterOnTheClock) {
  write_file("am-cred.ans", "\x1b[10;40H");  // the cursor left mid-row
  const CreditsMoment moments[] = {
      {1, "Coded by", ""},
      {59, "Coded by", ""},
      {61, "Coded by.", ""},
      {359, "Coded by.....", ""},
      {361, "Coded by......", ""},
      {470, "Coded by......", ""},
      {472, "Coded by......S", ""},
      {758, "Coded by......Sag", ""},
      {760, "Coded by......Sage", ""},
      {1251, "Coded by......Sage Korvi", ""},
      {1253, "Coded by......Sage KorviT", "ANSi by"},
      {1311, "Coded by......Sage KorviT", "ANSi by"},
      {1313, "Coded by......Sage KorviT", "ANSi by."},
      {1753, "Coded by......Sage KorviT", "ANSi by......."},
      {1755, "Coded by......Sage KorviT", "ANSi by.......Z"},
      {2014, "Coded by......Sage KorviT", "ANSi by.......Zyr"},
      {2016, "Coded by......Sage KorviT", "ANSi by.......ZyrE"},
  };
  KeyScript script;
  std::vector<std::string> seen;
  for (const CreditsMoment& m : moments) {
    script.at(m.at_ms).probe([&seen, m](const Screen& s) {
      seen.push_back(std::to_string(m.at_ms) + " " + trimmed(row_text(s, 13, 25, 30)) + "|" +
                     trimmed(row_text(s, 14, 25, 30)));
    });
  }
  script.at(3000).key('x');
  console_open_headless(std::move(script));
  am_proj::credits();
  EXPECT_EQ(clock_ms(), 3000u);  // returned on the key
  ASSERT_EQ(seen.size(), sizeof moments / sizeof moments[0]);
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], std::to_string(moments[i].at_ms) + " " + moments[i].coder_row + "|" +
                           moments[i].artist_row);

  // The colours, column by column from 25; both handles begin at column 39.
  const Screen& s = console_screen();
  const TextAttribute coder[] = {2, 10, 10, 10, 10, 10, 10, 2, 8, 8, 8, 8, 8, 8,
                                 1, 9, 2, 10, 10, 10, 10, 10, 2, 9, 1};
  const TextAttribute artist[] = {4, 12, 12, 12, 12, 12, 4, 8, 8, 8, 8, 8, 8, 8,
                                  4, 12, 14, 15};
  for (size_t i = 0; i < sizeof coder; ++i)
    EXPECT_EQ(attr_at(s, 25 + static_cast<int>(i), 13), coder[i]) << "coder column " << 25 + i;
  for (size_t i = 0; i < sizeof artist; ++i)
    EXPECT_EQ(attr_at(s, 25 + static_cast<int>(i), 14), artist[i]) << "artist column " << 25 + i;
  EXPECT_EQ(text_attribute() & 0x0F, 15);
}

}  // namespace
