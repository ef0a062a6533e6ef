// The viewer's flow: CONFIG read and written, and the ways the program ends (the banner,
// the runtime error reports and their exit codes), run on the headless console.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>

#include "backend.h"
#include "deep_folder.h"
#include "headless_backend.h"
#include "read_only_folder.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "viewer.h"

namespace {

using console::KeyScript;

using testing_support::TempDir;

// Runs `body` with `dir` as the current directory, then goes back.
template <typename F>
void in_directory(const std::string& dir, F body) {
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  body();
  ASSERT_EQ(chdir(here), 0);
}

const char kComments[] =
    "\r\n;Line 1 - Directory to search for files\r\n;Line 2 - File Mask\r\n"
    ";Line 3 - Delay Speed [0-10] (0 Being Fastest)\r\n";

struct ConfigCase {
  const char* what;
  std::string bytes;
  std::string directory, mask;
  int16_t speed;
};

const std::string kLongPath = "/" + std::string(40, 'd') + "/" + std::string(150, 'e');

const ConfigCase kConfigCases[] = {
    {"the seven lines", std::string("C:\\ART\r\n*.ANS\r\n5\r\n") + kComments, "C:\\ART", "*.ANS", 5},
    {"just the three setting lines", "C:\\ART\r\n*.ANS\r\n5\r\n", "C:\\ART", "*.ANS", 5},
    {"a long first line is taken whole", kLongPath + "\r\n*.ANS\r\n0\r\n", kLongPath, "*.ANS", 0},
    {"a second line is cut to 12", "D\r\n*.ANSWERS12345\r\n1\r\n", "D", "*.ANSWERS123", 1},
    {"an empty first line", "\r\n*.ANS\r\n0\r\n", "", "*.ANS", 0},
    {"7 after two blanks", "D\r\nM\r\n  7\r\n", "D", "M", 7},
    {"7, a blank and a word", "D\r\nM\r\n7 fast\r\n", "D", "M", 7},
    {"+7", "D\r\nM\r\n+7\r\n", "D", "M", 7},
    {"$A", "D\r\nM\r\n$A\r\n", "D", "M", 10},
    {"-1", "D\r\nM\r\n-1\r\n", "D", "M", -1},
    {"beyond 16 bits only the low 16 bits", "D\r\nM\r\n70000\r\n", "D", "M", 4464},
    {"the number may stand lines further on", "D\r\nM\r\n\r\n\t\r\n 9\r\n", "D", "M", 9},
    {"a file that ends after its second line", "D\r\nM\r\n", "D", "M", 0},
    {"a file that ends within its second line", "D\r\nM", "D", "M", 0},
    {"a Ctrl-Z ends the data", "D\r\n\x1aM\r\n5\r\n", "D", "", 0},
    // As Unix editors save it, and as people write it by hand.
    {"LF line ends", std::string("/art\n*.ANS\n5\n\n;Line 1 - x\n"), "/art", "*.ANS", 5},
    {"CR line ends", "/art\r*.ANS\r5\r", "/art", "*.ANS", 5},
    {"a UTF-8 byte order mark", "\xef\xbb\xbf/art\r\n*.ANS\r\n5\r\n", "/art", "*.ANS", 5},
    {"a mark only at the very start", "\xef\xbb\xbf\xef\xbb\xbf/a\n*\n1\n", "\xef\xbb\xbf/a", "*", 1},
    {"a UTF-8 directory is held as its bytes", "/home/ann/caf\xc3\xa9\n*.ANS\n0\n",
     "/home/ann/caf\xc3\xa9", "*.ANS", 0},
    {"a DOS directory in code page 437 is held as its bytes", "C:\\CAF\x90\r\n*.ANS\r\n0\r\n",
     "C:\\CAF\x90", "*.ANS", 0},
    {"an LF inside a CR LF line ends it", "/a\nb\r\n7\r\n", "/a", "b", 7},
    {"an LF after CR LF is an empty line", "/a\r\n\n3\r\n", "/a", "", 3},
};

TEST(ReadConfig, ReadsTheThreeSettingsFromTheStartOfTheFile) {
  TempDir dir;
  for (const ConfigCase& c : kConfigCases) {
    SCOPED_TRACE(c.what);
    dir.write("CONFIG", c.bytes);
    dosfs::TextReader file;
    ASSERT_EQ(dosfs::text_open(file, dir.path() + "/CONFIG"), dosfs::kOk);
    amview::viewer_config = amview::ViewerConfig{"old", "old", 99};
    amview::read_config(file);
    EXPECT_EQ(amview::viewer_config.directory, c.directory);
    EXPECT_EQ(amview::viewer_config.mask, c.mask);
    EXPECT_EQ(amview::viewer_config.speed, c.speed);
  }
}

TEST(WriteConfig, WritesTheSevenLinesWithCrLf) {
  TempDir dir;
  in_directory(dir.path(), [] {
    amview::viewer_config = amview::ViewerConfig{"C:\\ART", "*.ANS", 5};
    amview::write_config();
    amview::viewer_config = amview::ViewerConfig{"/art", "*.*", -3};
    amview::write_config();  // replaces the first
  });
  EXPECT_EQ(dir.read("CONFIG"), std::string("/art\r\n*.*\r\n-3\r\n") + kComments);
}

TEST(WriteConfig, WhatIsWrittenReadsBackTheSame) {
  TempDir dir;
  amview::ViewerConfig written{kLongPath, "*.ANS", 10};
  in_directory(dir.path(), [&] {
    amview::viewer_config = written;
    amview::write_config();
  });
  dosfs::TextReader file;
  ASSERT_EQ(dosfs::text_open(file, dir.path() + "/CONFIG"), dosfs::kOk);
  amview::viewer_config = amview::ViewerConfig{};
  amview::read_config(file);
  EXPECT_EQ(amview::viewer_config.directory, written.directory);
  EXPECT_EQ(amview::viewer_config.mask, written.mask);
  EXPECT_EQ(amview::viewer_config.speed, written.speed);
}

// The start-up in `dir` with this CONFIG (none when empty), on the headless console with
// `script`; the report on standard output is sent to standard error for the death test.
void start_viewer_in(const std::string& dir, const std::string& config, KeyScript script = {}) {
  dup2(2, 1);
  if (chdir(dir.c_str()) != 0) _exit(99);
  if (!config.empty()) std::ofstream("CONFIG", std::ios::binary) << config;
  console::console_open_headless(std::move(script));
  amview::viewer_main();
}

struct EndCase {
  const char* what;
  std::string config;
  int code;
  const char* report;  // a regular expression
  bool locked_out;     // the saved directory cannot be entered: the advice line follows
};

const EndCase kEndCases[] = {
    {"a directory that does not exist", "/no/such/dir\r\n*.ANS\r\n0\r\n", 3,
     "^Runtime error 003 at change directory \"/no/such/dir\"\\.\r\n", true},
    {"a directory with a drive letter", "C:\\ART\r\n*.ANS\r\n0\r\n", 15,
     "^Runtime error 015 at change directory \"C:\\\\ART\"\\.\r\n", true},
    {"control characters in the name are shown escaped", "/no/\x1b[31mred\r\n*.ANS\r\n0\r\n", 3,
     "^Runtime error 003 at change directory \"/no/\\\\x1B\\[31mred\"\\.\r\n", true},
    {"8-bit C1 controls, C1 as UTF-8 and bytes of no UTF-8 sequence are escaped",
     "/no/\x9b" "31m\x9d" "0;x\x07\xc2\x9b" "2J\xff\xe9t\xc3\xa9\r\n*.ANS\r\n0\r\n", 3,
     "^Runtime error 003 at change directory "
     "\"/no/\\\\x9B31m\\\\x9D0;x\\\\x07\\\\xC2\\\\x9B2J\\\\xFF\\\\xE9t\xc3\xa9\"\\.\r\n",
     true},
    {"a speed that is not a number", ".\r\n*.ANS\r\nfast\r\n", 106,
     "^Runtime error 106 at read the speed from file \"CONFIG\"\\.\r\n", false},
    {"an LF inside the directory: the next line is read as the speed",
     "/a\nb\r\n*.ANS\r\n0\r\n", 106,
     "^Runtime error 106 at read the speed from file \"CONFIG\"\\.\r\n", false},
    {"an empty speed line in the seven-line layout", std::string(".\r\n*.ANS\r\n\r\n") + kComments,
     106, "^Runtime error 106 at read the speed from file \"CONFIG\"\\.\r\n", false},
};

// The line after the report when the saved directory locks the user out.
std::string locked_out_advice(const std::string& dir, const std::string& config_name) {
  return "The directory in CONFIG cannot be entered: edit line 1 of \"" + dir + "/" +
         config_name + "\", or delete that file to run the set-up again\\.\r\n";
}

TEST(ViewerEndDeath, BadSettingsEndAtStartUpWithTheErrorAndItsPlace) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string report = c.report + (c.locked_out ? locked_out_advice(dir.path(), "CONFIG") : "");
    EXPECT_EXIT(start_viewer_in(dir.path(), c.config), testing::ExitedWithCode(c.code),
                report + "$");
  }
}

// What reaches the terminal from a report: no byte that is not printable UTF-8.
TEST(ViewerEndDeath, ReportWithC1BytesCarriesOnlyEscapes) {
  TempDir dir;
  std::string out = dir.path() + "/report";
  // The report caught whole, byte for byte, from standard output.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || chdir(dir.path().c_str()) != 0) _exit(99);
    dup2(fd, 1);
    std::ofstream("CONFIG", std::ios::binary) << "/no/\x9b" "31m\x9d\xc2\x9b\xff\r\n*.ANS\r\n0\r\n";
    console::console_open_headless();
    amview::viewer_main();
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  std::string report = dir.read("report");
  ASSERT_NE(report.find("Runtime error 003"), std::string::npos) << report;
  EXPECT_NE(report.find("\"/no/\\x9B31m\\x9D\\xC2\\x9B\\xFF\""), std::string::npos) << report;
  for (unsigned char b : report)
    EXPECT_TRUE(b == '\r' || b == '\n' || (b >= 0x20 && b < 0x7F)) << "raw byte " << int(b);
}

// Keys for presents, the title marquee, and Escape in the browser after the wipe.
KeyScript keys_to_the_browser_and_out(KeyScript script = {}) {
  return script.at(10'000).key(' ').at(20'000).key(' ').at(30'000).key(27);
}

// What exit_viewer left, told on standard error after the program's own last words.
void report_the_end() {
  char cwd[PATH_MAX];
  const console::Screen& s = console::console_screen();
  std::fprintf(stderr, "cwd %s|row 1 %s|row 2 %s|cursor %d|hooks %d\n",
               getcwd(cwd, sizeof cwd) ? cwd : "?",
               testing_support::row_text(s, 1, 1, 40).c_str(),
               testing_support::row_text(s, 2, 1, 4).c_str(), s.cursor_start,
               amview::saver_hooks_installed());
}

// Keys for presents and the title marquee after `script`: the browser from 20 s on.
KeyScript past_the_opening(KeyScript script = {}) {
  return script.at(10'000).key(' ').at(20'000).key(' ');
}

// After `script` (up to 29 s), the first name listed is told on standard error, then
// Escape in the browser.
KeyScript listing_and_out(KeyScript script) {
  return script
      .at(29'000).probe([](const console::Screen& s) {
        std::fprintf(stderr, "listed %s\n", testing_support::row_text(s, 2, 3, 7).c_str());
      })
      .at(30'000).key(27);
}

// Keys to the browser (`script` comes first), the first name listed, and out.
KeyScript keys_listing_and_out(KeyScript script = {}) {
  return listing_and_out(past_the_opening(std::move(script)));
}

TEST(ViewerEndDeath, EscapeInTheBrowserLeavesTheBannerInTheStartDirectory) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/art").c_str(), 0755), 0);
  dir.write("art/ONE.ANS", "one");
  EXPECT_EXIT(
      {
        std::atexit(report_the_end);
        start_viewer_in(dir.path(), "art\r\n*.ANS\r\n0\r\n", keys_to_the_browser_and_out());
      },
      testing::ExitedWithCode(0),
      "^Thanks for using an AM program by ZUK!\ncwd " + dir.path() +
          "\\|row 1 Thanks for using an AM program by ZUK!  \\|row 2     \\|cursor 2\\|hooks 0\n$");
}

TEST(ViewerEndDeath, FirstStartWithoutConfigCreatesOneAndReadsItBack) {
  TempDir dir;
  EXPECT_EXIT(start_viewer_in(dir.path(), "", keys_to_the_browser_and_out(
                                                  KeyScript().at(0).text("\n\n\n"))),
              testing::ExitedWithCode(0), "Thanks for using");
  EXPECT_EQ(dir.read("CONFIG"), dir.path() + "\r\n*.ANS\r\n0\r\n" + kComments);
}


// The directory typed in the editor at the first start holds a character beyond ASCII:
// CONFIG holds it as the host names it, and this start and the next reach the browser.
TEST(ViewerEndDeath, TypedCafeIsStoredAsTheHostNamesItAndTheNextStartReachesTheBrowser) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/caf\xc3\xa9").c_str(), 0755), 0);
  dir.write("caf\xc3\xa9/ONE.ANS", "one");
  // 0x82: the é as the keyboard gives it, in code page 437.
  KeyScript first = keys_to_the_browser_and_out(KeyScript().at(0).text("caf\x82\n\n\n"));
  EXPECT_EXIT(start_viewer_in(dir.path(), "", first), testing::ExitedWithCode(0),
              "^Thanks for using");
  EXPECT_EQ(dir.read("CONFIG"), "caf\xc3\xa9\r\n*.ANS\r\n0\r\n" + std::string(kComments));
  EXPECT_EXIT(start_viewer_in(dir.path(), "", keys_listing_and_out()), testing::ExitedWithCode(0),
              "^listed ONE\\.ANS\nThanks for using");
}

// A start directory that takes no new file: the writable CONFIG in it is rewritten in place
// instead of the save ending with error 5.
TEST(WriteConfig, WritableConfigInAReadOnlyFolderIsRewrittenInPlace) {
  TempDir dir;
  dir.write("CONFIG", "old\r\n*.ANS\r\n0\r\n");
  int status = testing_support::run_in_read_only_folder(dir.path(), {"CONFIG"}, [] {
    dup2(2, 1);
    console::console_open_headless();
    amview::viewer_config = amview::ViewerConfig{"/new", "*.TXT", 4};
    amview::write_config();  // error_end would exit with the error number
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("CONFIG"), std::string("/new\r\n*.TXT\r\n4\r\n") + kComments);
}

// A CONFIG found as "config" is rewritten as that file, not beside it.
TEST(WriteConfig, ConfigFoundUnderAnotherCaseIsRewrittenInPlaceOfIt) {
  TempDir dir;
  dir.write("config", "old\r\n*.ANS\r\n0\r\n");
  in_directory(dir.path(), [] {
    amview::viewer_config = amview::ViewerConfig{"/new", "*.ANS", 2};
    amview::write_config();
  });
  EXPECT_EQ(dir.read("config"), std::string("/new\r\n*.ANS\r\n2\r\n") + kComments);
  struct stat st;
  EXPECT_NE(stat((dir.path() + "/CONFIG").c_str(), &st), 0) << "no second file beside it";
}

// ---- The start directory, whatever becomes of its path -----------------------------------

int start_folder_fd = -1;  // the folder the viewer of a death test was started in

// Tells on standard error, after the program's own last words, whether the start folder is
// current (compared as a folder, since its path may be too long to name it or renamed).
void tell_whether_in_the_start_folder() {
  struct stat here, start;
  bool in = stat(".", &here) == 0 && fstat(start_folder_fd, &start) == 0 &&
            here.st_dev == start.st_dev && here.st_ino == start.st_ino;
  std::fprintf(stderr, "%s\n", in ? "in the start folder" : "elsewhere");
}

// The viewer started in the folder `fd`, entered by its descriptor.
void start_viewer_at(int fd, KeyScript script) {
  dup2(2, 1);
  start_folder_fd = fd;
  if (fchdir(fd) != 0) _exit(99);
  std::atexit(tell_whether_in_the_start_folder);
  console::console_open_headless(std::move(script));
  amview::viewer_main();
}

struct StartFolderCase {
  const char* what;
  int depth;     // levels of folders down to the start folder
  size_t width;  // characters of the name of each level
  bool renamed;  // the start folder is renamed while the viewer runs
};

// The configuration key and Escape go back to the start folder through the folder itself,
// not its path: the editor saves CONFIG there and the viewer ends there.
TEST(ViewerStartFolderDeath, ConfigurationKeyAndEscapeReturnToTheStartFolder) {
  const StartFolderCase cases[] = {
      {"a path longer than the system takes", 20, 250, false},
      {"a start folder renamed while the viewer runs", 1, 5, true},
  };
  for (const StartFolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    testing_support::DeepFolder start(root.path(), c.depth, c.width);
    if (c.depth > 1) {
      ASSERT_GT(start.path().size(), size_t{PATH_MAX});
    }
    ASSERT_EQ(mkdirat(start.fd(), "art", 0755), 0);
    start.write("art/ONE.ANS", "one");
    start.write("CONFIG", "art\r\n*.ANS\r\n0\r\n");
    const std::string before = root.at(std::string(c.width, 'd')), after = root.at("moved");
    KeyScript keys = past_the_opening();
    keys.at(24'000).probe([&](const console::Screen&) {
      if (c.renamed && rename(before.c_str(), after.c_str()) != 0) _exit(98);
    });
    keys.at(25'000).key('c').text("\n\n\ny");
    EXPECT_EXIT(start_viewer_at(start.fd(), listing_and_out(std::move(keys))),
                testing::ExitedWithCode(0),
                "^listed ONE\\.ANS\nThanks for using an AM program by ZUK!\nin the start folder\n$");
    EXPECT_EQ(start.read("CONFIG"), std::string("art\r\n*.ANS\r\n0\r\n") + kComments);
    if (c.renamed) rename(after.c_str(), before.c_str());  // back, for the removal
  }
}

// "~/art" typed at the first start: CONFIG keeps it as typed, and it names the art folder
// in HOME, at this start and the next.
TEST(ViewerStartFolderDeath, TildeInTheDirectorySettingIsTheHomeFolder) {
  TempDir home;
  ASSERT_EQ(mkdir(home.at("art").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(home.at("start").c_str(), 0755), 0);
  home.write("art/ONE.ANS", "one");
  for (const char* typed : {"~/art\n\n\n", ""}) {
    SCOPED_TRACE(typed);
    EXPECT_EXIT(
        {
          setenv("HOME", home.path().c_str(), 1);
          start_viewer_in(home.at("start"), "", keys_listing_and_out(KeyScript().at(0).text(typed)));
        },
        testing::ExitedWithCode(0), "^listed ONE\\.ANS\nThanks for using");
    EXPECT_EQ(home.read("start/CONFIG"), std::string("~/art\r\n*.ANS\r\n0\r\n") + kComments);
  }
}

struct HomeCase {
  const char* setting;
  const char* home;  // nullptr: HOME unset
  const char* used;
};

TEST(HomeExpanded, OnlyALeadingTildeBeforeASlashOrAloneIsHome) {
  const HomeCase cases[] = {
      {"~/art", "/home/ann", "/home/ann/art"},
      {"~", "/home/ann", "/home/ann"},
      {"~/art", "/home/ann/", "/home/ann/art"},
      {"~/art", "/", "/art"},
      {"~ann/art", "/home/ann", "~ann/art"},
      {"art/~/x", "/home/ann", "art/~/x"},
      {"~/art", "", "~/art"},
      {"~/art", nullptr, "~/art"},
  };
  const char* saved = getenv("HOME");
  const std::string kept = saved ? saved : "";
  for (const HomeCase& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " with HOME " + (c.home ? c.home : "unset"));
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    EXPECT_EQ(amview::home_expanded(c.setting), c.used);
  }
  if (saved)
    setenv("HOME", kept.c_str(), 1);
  else
    unsetenv("HOME");
}

// ---- A CONFIG the viewer cannot take as settings -----------------------------------------

struct InTheWayCase {
  const char* what;  // as the report names it
  void (*make)(const std::string& path);
};

// Something that is not a file under the name CONFIG: the start ends at once with what it
// is and where, never asking for settings it could not save, never waiting on a FIFO and
// never reading a device.
TEST(ViewerEndDeath, ConfigThatIsNotAFileEndsTheStartSayingWhatIsInTheWay) {
  const InTheWayCase cases[] = {
      {"a directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
      {"a named pipe \\(FIFO\\)", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a link to a device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
  };
  for (const InTheWayCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.at("CONFIG"));
    EXPECT_EXIT(start_viewer_in(dir.path(), ""), testing::ExitedWithCode(5),
                std::string("^Runtime error 005 at open file \"CONFIG\"\\.\r\nCONFIG is ") + c.what +
                    ", not a settings file: move \"" + dir.path() +
                    "/CONFIG\" out of the way to run the set-up again\\.\r\n$");
  }
}

// A CONFIG saved as UTF-16 ends the start with one line that says so (exit 13, DOS's
// "invalid data"), instead of reading its NUL bytes as settings.
TEST(ViewerEndDeath, Utf16ConfigEndsTheStartWithOneLineSayingSo) {
  auto utf16 = [](const std::string& prefix, const std::string& ascii, bool little) {
    std::string out = prefix;
    for (char ch : ascii) out += little ? std::string{ch, '\0'} : std::string{'\0', ch};
    return out;
  };
  const std::string settings = "art\r\n*.ANS\r\n0\r\n";
  const std::string cases[] = {
      utf16("\xff\xfe", settings, true),
      utf16("\xfe\xff", settings, false),
      utf16("", settings, true),
      utf16("", "\r\n*.ANS\r\n0\r\n", true),  // an empty first line
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 4)));
    TempDir dir;
    EXPECT_EXIT(start_viewer_in(dir.path(), bytes), testing::ExitedWithCode(13),
                "^CONFIG is saved as UTF-16 \\(\"Unicode\"\\), which the viewer cannot read: save \"" +
                    dir.path() +
                    "/CONFIG\" as plain text \\(ANSI or UTF-8\\), or delete it to run the set-up "
                    "again\\.\r\n$");
  }
}

}  // namespace
