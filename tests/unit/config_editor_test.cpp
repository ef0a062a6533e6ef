// The configuration editor on the headless console: inputs, the save question, create
// mode at first start, long values, and the saver taking over while a line is typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "backend.h"
#include "headless_backend.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "viewer.h"

using namespace console;
using amview::ConfigEditMode;
using amview::viewer_config;
using testing_support::attr_at;
using testing_support::char_at;
using testing_support::row_text;

namespace {

constexpr TextAttribute kWhiteOnBlue = 0x1F;
constexpr TextAttribute kMagentaOnBlack = 0x05;
constexpr TextAttribute kLightRedOnBlack = 0x0C;
constexpr TextAttribute kBlackOnBlack = 0x00;

class ConfigEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    viewer_config = amview::ViewerConfig{"D:\\PICS", "*.ANS", 3};
  }
  void TearDown() override {
    if (amview::saver_hooks_installed()) amview::remove_saver_hooks();
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
  }

  // The whole of CONFIG, or "(none)" when it was not written.
  std::string config_file() {
    std::ifstream in(dir_ + "/CONFIG", std::ios::binary);
    if (!in) return "(none)";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The three setting lines of CONFIG, each with its CR LF.
  std::string config_settings() {
    std::string all = config_file();
    size_t end = 0;
    for (int i = 0; i < 3 && end != std::string::npos; ++i) {
      end = all.find("\r\n", end);
      if (end != std::string::npos) end += 2;
    }
    return end == std::string::npos ? all : all.substr(0, end);
  }

  testing_support::TempDir temp_{"am-editor"};
  std::string old_cwd_, dir_;
};

struct InputCase {
  const char* typed;  // the three lines, then 'Y' at the question
  const char* directory;
  const char* mask;
  int speed;
};

TEST_F(ConfigEditorTest, InputsChangeOnlyWhatTheyMayAndYesWritesThem) {
  const InputCase cases[] = {
      {"\n\n\n", "D:\\PICS", "*.ANS", 3},  // Enter on all three: nothing changes, Y rewrites
      {"\n\n 5\n", "D:\\PICS", "*.ANS", 3},
      {"\n\n05\n", "D:\\PICS", "*.ANS", 3},
      {"\n\n11\n", "D:\\PICS", "*.ANS", 3},
      {"\n\n-1\n", "D:\\PICS", "*.ANS", 3},
      {"\n\n10\n", "D:\\PICS", "*.ANS", 10},
      {"\n\n0\n", "D:\\PICS", "*.ANS", 0},
      {"C:\\ART\n*.TXT\n7\n", "C:\\ART", "*.TXT", 7},
      {"\nABCDEFGHIJKLMNOP\n\n", "D:\\PICS", "ABCDEFGHIJKL", 3},  // the mask is cut to 12
      {"X\b\bY\x1bZ\n\n\n", "Z", "*.ANS", 3},                      // Backspace, Escape
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.typed);
    viewer_config = amview::ViewerConfig{"D:\\PICS", "*.ANS", 3};
    unlink("CONFIG");
    console_open_headless(KeyScript().text(c.typed).key('Y'));
    amview::edit_config(ConfigEditMode::edit);
    EXPECT_EQ(viewer_config.directory, c.directory);
    EXPECT_EQ(viewer_config.mask, c.mask);
    EXPECT_EQ(viewer_config.speed, c.speed);
    EXPECT_EQ(config_settings(), std::string(c.directory) + "\r\n" + c.mask + "\r\n" +
                                     std::to_string(c.speed) + "\r\n");
  }
}

TEST_F(ConfigEditorTest, ScreenShowsCurrentValuesKeptValuesAndTheQuestion) {
  console_open_headless(KeyScript().text("\n\n11\n").key('n'));
  amview::edit_config(ConfigEditMode::edit);
  const Screen& s = console_screen();
  EXPECT_EQ(row_text(s, 8, 18, 27), "Current Directory ->D:\\PICS");
  EXPECT_EQ(attr_at(s, 38, 8), kMagentaOnBlack);
  EXPECT_EQ(row_text(s, 10, 38, 5), "*.ANS");
  EXPECT_EQ(attr_at(s, 38, 10), kMagentaOnBlack);
  EXPECT_EQ(row_text(s, 12, 40, 2), "3 ");
  EXPECT_EQ(attr_at(s, 40, 12), kMagentaOnBlack);
  // Kept values written back into their fields, white on blue.
  EXPECT_EQ(row_text(s, 9, 39, 7), "D:\\PICS");
  EXPECT_EQ(attr_at(s, 39, 9), kWhiteOnBlue);
  EXPECT_EQ(row_text(s, 11, 39, 5), "*.ANS");
  EXPECT_EQ(attr_at(s, 43, 11), kWhiteOnBlue);
  // A refused speed stays on the screen as typed.
  EXPECT_EQ(row_text(s, 13, 39, 2), "11");
  EXPECT_EQ(row_text(s, 20, 30, 21), "Save Changes To File?");
  EXPECT_EQ(attr_at(s, 30, 20), kLightRedOnBlack);
  EXPECT_EQ(text_attribute(), kLightRedOnBlack);
  EXPECT_EQ(s.cursor_start, 2);  // still visible
  EXPECT_EQ(s.cursor_end, 4);
  EXPECT_EQ(config_file(), "(none)");
}

struct AnswerCase {
  const char* name;
  KeyEvent answer;  // ascii 0: an extended key with its scan code
  bool saves;
};

TEST_F(ConfigEditorTest, OnlyYOrySavesButTheNewValuesStayInEffect) {
  const AnswerCase cases[] = {
      {"Y", {'Y', 0}, true},   {"y", {'y', 0}, true},     {"N", {'N', 0}, false},
      {"n", {'n', 0}, false},  {"Enter", {13, 0}, false}, {"F1", {0, scan::kF1}, false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    viewer_config = amview::ViewerConfig{"D:\\PICS", "*.ANS", 3};
    unlink("CONFIG");
    KeyScript script = KeyScript().text("NEW\n\n\n");
    if (c.answer.ascii == 0)
      script.ext(c.answer.scan);
    else
      script.key(c.answer.ascii);
    console_open_headless(script);
    amview::edit_config(ConfigEditMode::edit);
    EXPECT_EQ(viewer_config.directory, "NEW");
    EXPECT_EQ(config_file() != "(none)", c.saves);
  }
  // The F1 case took only the leading 0: its scan code waits for the browser.
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), scan::kF1);
}

TEST_F(ConfigEditorTest, EachSettingChangesAsSoonAsItsLineIsAccepted) {
  std::string directory_during_mask;
  console_open_headless(KeyScript()
                            .text("C:\\NEW\n")
                            .after(10)
                            .probe([&](const Screen&) { directory_during_mask = viewer_config.directory; })
                            .after(10)
                            .text("\n\n")
                            .key('n'));
  amview::edit_config(ConfigEditMode::edit);
  EXPECT_EQ(directory_during_mask, "C:\\NEW");
}

TEST_F(ConfigEditorTest, CreateModeWritesWithoutAskingBelowTheFirstStartMessage) {
  console_open_headless(KeyScript().text("\n\n\n").key('z'));
  clrscr();
  cputs("Config File Not Found.  Creating New One...\r\n");
  viewer_config = amview::ViewerConfig{dir_, "*.ANS", 0};
  amview::edit_config(ConfigEditMode::create);
  const Screen& s = console_screen();
  EXPECT_EQ(row_text(s, 1, 1, 43), "Config File Not Found.  Creating New One...");
  EXPECT_EQ(row_text(s, 8, 38, dir_.size()), dir_);
  EXPECT_EQ(row_text(s, 10, 38, 5), "*.ANS");
  EXPECT_EQ(row_text(s, 12, 40, 1), "0");
  EXPECT_EQ(row_text(s, 20, 30, 4), "    ");  // no question
  EXPECT_EQ(config_settings(), dir_ + "\r\n*.ANS\r\n0\r\n");
  EXPECT_EQ(getch(), 'z');  // no key was taken for a question
}

TEST_F(ConfigEditorTest, LongDirectoryIsShownByItsEndButKeptWhole) {
  std::string long_dir = "/srv/";
  for (int i = 0; long_dir.size() < 100; ++i) long_dir += "art" + std::to_string(i) + "/";
  viewer_config.directory = long_dir;
  console_open_headless(KeyScript().text("\n\n\n").key('Y'));
  amview::edit_config(ConfigEditMode::edit);
  const Screen& s = console_screen();
  // Columns 38-79: "..." and the last 39 characters; nothing wraps into the box below.
  EXPECT_EQ(row_text(s, 8, 38, 42), "..." + long_dir.substr(long_dir.size() - 39));
  EXPECT_EQ(char_at(s, 80, 8), ' ');
  EXPECT_EQ(row_text(s, 9, 18, 20), "Enter New Directory:");
  EXPECT_EQ(row_text(s, 10, 18, 20), "Current File Mask ->");
  EXPECT_EQ(row_text(s, 11, 18, 20), "Enter New File Mask:");
  EXPECT_EQ(viewer_config.directory, long_dir);
  EXPECT_EQ(config_settings(), long_dir + "\r\n*.ANS\r\n3\r\n");
}

TEST_F(ConfigEditorTest, TypedLongDirectoryIsKeptWholeAndItsEchoRunsOverTheBorder) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  const std::string long_typed = thirty + thirty + thirty + "/last";  // 95 characters
  for (const std::string& typed : {thirty, long_typed}) {
    SCOPED_TRACE(typed);
    viewer_config = amview::ViewerConfig{"D:\\PICS", "*.ANS", 3};
    console_open_headless(KeyScript().text(typed + "\n\n\n").key('Y'));
    amview::edit_config(ConfigEditMode::edit);
    EXPECT_EQ(viewer_config.directory, typed);
    EXPECT_EQ(config_settings(), typed + "\r\n*.ANS\r\n3\r\n");
  }
  console_open_headless(KeyScript().text(thirty + "\n\n\n").key('n'));
  amview::edit_config(ConfigEditMode::edit);
  const Screen& s = console_screen();
  EXPECT_EQ(row_text(s, 9, 39, 30), thirty);  // column 64 is the box's right border
  EXPECT_EQ(attr_at(s, 64, 9), kWhiteOnBlue);
  EXPECT_EQ(attr_at(s, 68, 9), kWhiteOnBlue);
}

TEST_F(ConfigEditorTest, AfterTheSaverTheRestOfTheLineEchoesBlackOnBlack) {
  // "AB" typed, then a minute and a half of idle (the saver shows), then "CD" and Enter:
  // the key that ends the saver puts the screen back, and the echo from then on is black
  // on black, since the saver left that attribute.
  console_open_headless(KeyScript().text("AB").at(90000).text("CD\n\n\n").key('n'));
  amview::screen_saved = false;
  amview::idle_limit = amview::compute_idle_limit(amview::idle_minutes);
  amview::install_saver_hooks();
  amview::edit_config(ConfigEditMode::edit);
  const Screen& s = console_screen();
  EXPECT_EQ(viewer_config.directory, "ABCD");
  EXPECT_EQ(row_text(s, 9, 18, 20), "Enter New Directory:");  // the screen came back
  EXPECT_EQ(row_text(s, 9, 39, 4), "ABCD");
  EXPECT_EQ(attr_at(s, 40, 9), kWhiteOnBlue);
  EXPECT_EQ(attr_at(s, 41, 9), kBlackOnBlack);
  EXPECT_EQ(attr_at(s, 42, 9), kBlackOnBlack);
}

}  // namespace

// The directory is a host path: UTF-8 on the host, code page 437 glyphs on the screen.
struct HostNameCase {
  const char* what;
  std::string held;   // the setting as the host names it
  std::string shown;  // the cells from column 38 of row 8 (and 39 of row 9 when kept)
};

TEST_F(ConfigEditorTest, DirectoryIsShownAsTheCharactersItsHostBytesAre) {
  const HostNameCase cases[] = {
      {"UTF-8 letters as their glyphs", "/home/ann/caf\xc3\xa9", "/home/ann/caf\x82"},
      {"box drawing too", "/art/\xe2\x95\x94\xe2\x95\x90", "/art/\xc9\xcd"},
      {"a character code page 437 has not", "/art/\xe2\x82\xac", "/art/?"},
      {"bytes that are not UTF-8, escaped", "/art/caf\x82", "/art/caf\\x82"},
      {"control bytes, escaped", "/art/\x1b[2J\xc2\x9b", "/art/\\x1B[2J\\xC2\\x9B"},
      {"an ASCII name as it is", "D:\\PICS", "D:\\PICS"},
  };
  for (const HostNameCase& c : cases) {
    SCOPED_TRACE(c.what);
    viewer_config = amview::ViewerConfig{c.held, "*.ANS", 3};
    console_open_headless(KeyScript().text("\n\n\n").key('Y'));
    amview::edit_config(ConfigEditMode::edit);
    const Screen& s = console_screen();
    EXPECT_EQ(row_text(s, 8, 38, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(row_text(s, 9, 39, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(viewer_config.directory, c.held) << "kept byte for byte";
    EXPECT_EQ(config_settings(), c.held + "\r\n*.ANS\r\n3\r\n");
  }
}

TEST_F(ConfigEditorTest, TypedCharactersAreStoredAsTheirUtf8) {
  // The keyboard gives code page 437: 0x82 is the é typed, 0xC9 0xCD box drawing.
  console_open_headless(KeyScript().text("/home/ann/caf\x82/\xc9\xcd\n\n\n").key('Y'));
  amview::edit_config(ConfigEditMode::edit);
  EXPECT_EQ(viewer_config.directory, "/home/ann/caf\xc3\xa9/\xe2\x95\x94\xe2\x95\x90");
  EXPECT_EQ(config_settings(), "/home/ann/caf\xc3\xa9/\xe2\x95\x94\xe2\x95\x90\r\n*.ANS\r\n3\r\n");
  EXPECT_EQ(row_text(console_screen(), 9, 39, 16), "/home/ann/caf\x82/\xc9");
}

// A start directory CONFIG cannot hold as it is (the default at first start): an empty
// line 1, which stands for it, instead of a CONFIG that reads back as something else.
TEST_F(ConfigEditorTest, StartDirectoryCONFIGCannotHoldIsStoredAsTheEmptyLine) {
  const std::string saved_start = amview::start_directory;
  for (const std::string& start :
       {std::string("/tmp/a\nb"), std::string("/tmp/a\rb"),
        "/" + std::string(amview::kMaxConfigDirectory, 'd')}) {
    SCOPED_TRACE(start.substr(0, 12));
    unlink("CONFIG");
    amview::start_directory = start;
    viewer_config = amview::ViewerConfig{start, "*.ANS", 0};
    console_open_headless(KeyScript().text("\n\n\n"));
    amview::edit_config(ConfigEditMode::create);
    EXPECT_EQ(config_settings(), "\r\n*.ANS\r\n0\r\n");
    EXPECT_EQ(viewer_config.directory, "");
    EXPECT_EQ(row_text(console_screen(), 16, 1, 20), "CONFIG cannot hold t");
    EXPECT_EQ(attr_at(console_screen(), 1, 16), kLightRedOnBlack);
  }
  amview::start_directory = saved_start;
  // A directory it can hold gives no notice.
  console_open_headless(KeyScript().text("/art\n\n\n"));
  amview::edit_config(ConfigEditMode::create);
  EXPECT_EQ(row_text(console_screen(), 16, 1, 20), std::string(20, ' '));
}

// A mask from CONFIG with control bytes in it: shown as text, like the directory, both as
// the current value and as the kept one, and none of them acts (a BEL rings nothing).
TEST_F(ConfigEditorTest, ControlBytesInTheMaskAreShownEscapedAndNeverAct) {
  viewer_config = amview::ViewerConfig{"/art", "*.\aN\x1b", 0};
  console_open_headless(KeyScript().text("\n\n\n").key('n'));
  amview::edit_config(ConfigEditMode::edit);
  EXPECT_EQ(console_screen().beeps, 0u);
  EXPECT_EQ(row_text(console_screen(), 10, 38, 11), "*.\\x07N\\x1B");
  EXPECT_EQ(row_text(console_screen(), 11, 39, 11), "*.\\x07N\\x1B");
  EXPECT_EQ(viewer_config.mask, "*.\aN\x1b") << "the setting itself is kept as it is";
}

// A mask is code page 437 text as typed: its glyphs stay glyphs ("\x82" is "é"), only its
// control bytes are escaped.
TEST_F(ConfigEditorTest, TheMaskKeepsItsCodePageGlyphs) {
  viewer_config = amview::ViewerConfig{"/art", "CAF\x82*.\x7F", 0};
  console_open_headless(KeyScript().text("\n\n\n").key('n'));
  amview::edit_config(ConfigEditMode::edit);
  EXPECT_EQ(row_text(console_screen(), 10, 38, 7), "CAF\x82*.\x7F");
}
