// am-proj's four application forms on the headless console: the bytes of the file each
// writes, how the file is named, where the questions and frames stand, the closing banner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "am_proj.h"
#include "am_proj_test_support.h"
#include "backend.h"
#include "conio.h"
#include "headless_backend.h"
#include "read_only_folder.h"
#include "screen_text.h"

using namespace console;
using namespace am_proj_test;
using testing_support::attr_at;
using testing_support::char_at;
using testing_support::row_text;

namespace {

using FormFn = void (*)();

// True when some row of the screen holds `text`.
bool on_screen(const std::string& text) {
  // The search goes row by row, so a text that wraps from one row to the next is not found.
  // Messages that take two rows need one call for each half.
  for (int y = 1; y <= 25; ++y)
    if (row_text(console_screen(), y).find(text) != std::string::npos) return true;
  return false;
}

// Runs one form on the typed answers and a closing key.
void run_form(FormFn form, std::vector<std::string> answers) {
  // The closing key goes in after the answers, because the form waits for one more key once its
  // banner is up. The script is moved into the console, so keys cannot be added after that call.
  KeyScript script = typed(answers);
  script.key('x');
  console_open_headless(std::move(script));
  textbackground(0);  // as the command loop leaves it
  form();
}

const std::string kLong(120, 'x');  // stored with its first 99 characters only

// One form, the answers typed into it, and what it must leave behind: the file's name, its exact
// bytes, and the screen row of the closing banner.
struct FileCase {
  const char* form_name;
  FormFn form;
  std::vector<std::string> answers;
  const char* file;
  std::string bytes;
  int banner_row;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FileCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.form_name; }

// AmProjDir is already a test fixture, so only WithParamInterface is added. TestWithParam would
// bring in a second ::testing::Test base.
class FormFileTest : public AmProjDir, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FormFileTest, WritesTheAnswersAsTypedWithCrLfAndBannerOnItsRow) {
  const FileCase& c = GetParam();
  run_form(c.form, c.answers);
  EXPECT_TRUE(input_ended());  // the closing key was read, nothing more
  // Comparing the whole list also proves that the form left no second file, such as the fallback
  // azurmon.app.
  EXPECT_EQ(other_files(), std::vector<std::string>{c.file});
  EXPECT_EQ(read_file(c.file), c.bytes);
  const Screen& s = console_screen();
  // The banner is 25 characters wide, columns 28 to 52. The 26th character read is the underscore
  // in column 53, the column where the cursor must stand.
  EXPECT_EQ(row_text(s, c.banner_row, 28, 26), "-=\xF0THANKS FOR APPLYING\xF0=-_");
  EXPECT_EQ(s.cursor_x, 53);
  EXPECT_EQ(s.cursor_y, c.banner_row);
  EXPECT_FALSE(on_screen("rename"));
}

// The answers are picked for what could go wrong on the way to the file. "100%" and "Ref %s" must
// come out literally, not as format directives; an empty answer keeps its label; an empty reason
// still gives a line with its leading blank; and the leading blanks of "  lots" stay. kLong is
// copied in during static initialisation, so it must be defined above this table.
const FileCase kFileCases[] = {
    {"distro", am_proj::distro,
     {"Johnny Smith", "J.S. 100%", "", "12 Elm St.", "Springfield, XX", "12345", "The Board",
      "555-0100", "4", "PCBoard 15.2", "2000", "350", "28.8k V.34", kLong, "I draw", "",
      "  lots", "of ANSi"},
     "Johnn.app",
     "\r\n \t\tDISTRO APPLICATION\r\n"
     "\r\nReal Name: Johnny Smith"
     "\r\nHandle: J.S. 100%"
     "\r\nVoice Number: "
     "\r\nAddress: 12 Elm St."
     "\r\nCity/State: Springfield, XX"
     "\r\nZip code: 12345\r\n"
     "\r\nBBS Name: The Board"
     "\r\nBBS Number: 555-0100"
     "\r\nNumber of nodes: 4"
     "\r\nBBS software: PCBoard 15.2"
     "\r\nBBS Meggage Online: 2000"
     "\r\nApprox. number of users: 350"
     "\r\nModem Type: 28.8k V.34"
     "\r\nAffils: " + std::string(99, 'x') +
     "\r\n\r\nWhy do you want to be in AZURE MONOLiTH? "
     "\r\n I draw\r\n \r\n   lots\r\n of ANSi",
     23},
    {"artist", am_proj::artist,
     {"Al", "ZyrE", "555", "a", "b", "c", "ANSi/VGA", "Ref One", "", "Ref %s", "w", "x", "y",
      "z"},
     "Al.app",
     "\r\n\t\tARTIST APPLICATION\r\n"
     "\r\nReal Name: Al\r\nHandle: ZyrE\r\nVoice Number: 555\r\nAddress: a\r\nCity/State: b"
     "\r\nZip code: c\r\n"
     "\r\nType of work: ANSi/VGA"
     "\r\n\r\nUser Reference 1: Ref One"
     "\r\nUser Reference 2: "
     "\r\nUser Reference 3: Ref %s"
     "\r\n\r\nWhy do you want to be in AZURE MONOLiTH? "
     "\r\n w\r\n x\r\n y\r\n z",
     24},
    {"courier", am_proj::courier,
     {"Carla", "CC", "1", "2", "3", "4", "yes", "$50", "14.4", "r1", "r2", "r3", "", "", "",
      "last"},
     "Carla.app",
     "\r\n\t\tCOURIER APPLICATION\r\n"
     "\r\nReal Name: Carla\r\nHandle: CC\r\nVoice Number: 1\r\nAddress: 2\r\nCity/State: 3"
     "\r\nZip code: 4\r\n"
     "\r\nWilling to call Long Distance? yes"
     "\r\nHow much willing to pay on phone bills a month: $50"
     "\r\nType of modem: 14.4"
     "\r\n\r\nUser Reference 1: r1\r\nUser Reference 2: r2\r\nUser Reference 3: r3"
     "\r\n\r\nWhy do you want to be in AZURE MONOLiTH? "
     "\r\n \r\n \r\n \r\n last",
     25},
    {"musician", am_proj::musician,
     {"Mo", "Beat", "9", "8", "7", "6", "SB16", "MODS", "3", "p", "q", "r", "one", "two",
      "three", "four"},
     "Mo.app",
     "\r\n\t\tMUSICIAN APPLICATION\r\n"
     "\r\nReal Name: Mo\r\nHandle: Beat\r\nVoice Number: 9\r\nAddress: 8\r\nCity/State: 7"
     "\r\nZip code: 6\r\n"
     "\r\n Sound Cards that they have: SB16"
     "\r\nType of sound card work they do: MODS"
     "\r\nHow many mods they can produce a month: 3"
     "\r\n\r\nUser Reference 1: p\r\nUser Reference 2: q\r\nUser Reference 3: r"
     "\r\n\r\nWhy do you want to be in AZURE MONOLiTH? "
     "\r\n one\r\n two\r\n three\r\n four",
     25},
};

// The lambda makes the form's name the last part of the test name. GoogleTest accepts only
// letters, digits and underscores there, and no name twice within a suite.
INSTANTIATE_TEST_SUITE_P(Forms, FormFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.form_name); });

// ---- File names ------------------------------------------------------------------------

constexpr char kRename1[] = "error: Please rename the azurmon.app file to the first";
// The message is kept as two strings because it stands on two rows and on_screen looks at one row
// at a time.
constexpr char kRename2[] = "eight letters of your name; the program encountered trouble.";
constexpr char kEnterName[] = "Make sure you enter your name.";

// One or more runs in the same directory and the state they must leave. The files are listed in
// the order other_files() gives them, not in the order of the runs: "Jo Smith" then "Al" gives
// Al.app before azurmon.app.
struct NameCase {
  const char* label;
  std::vector<std::string> names;  // one distro run per name, in turn
  std::vector<std::string> files;  // what the directory holds afterwards
  const char* last_name_in_file;   // the Real Name line of that file, "" when none is written
  bool rename_message;             // after the last run
  bool enter_name_message;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class FileNameTest : public AmProjDir, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameTest, FirstFiveCharactersNameTheFile) {
  const NameCase& c = GetParam();
  // run_form opens a console for each name while the directory stays the same. Files therefore add
  // up over the runs, but the message flags describe the last run only.
  for (const std::string& name : c.names) {
    // The distro form asks eighteen questions, so all of them need an answer, here an empty one
    // except for the name. With fewer, the closing key would be read as part of an answer.
    std::vector<std::string> answers(18);
    answers[0] = name;
    run_form(am_proj::distro, answers);
  }
  EXPECT_EQ(other_files(), c.files);
  // An empty string skips this check. EmptyName depends on that, since its file list is empty and
  // files[0] would not exist.
  if (*c.last_name_in_file) {
    // The search runs on to the Handle label, so the name must be there whole and with nothing
    // after it: "Johnny" would not pass for "Johnny Smith".
    EXPECT_NE(read_file(c.files[0]).find(std::string("\r\nReal Name: ") + c.last_name_in_file +
                                         "\r\nHandle: "),
              std::string::npos);
  }
  // Together the two checks demand both halves of the message or neither. When the flag is false,
  // the second one fails even if only one half is on the screen.
  EXPECT_EQ(on_screen(kRename1) && on_screen(kRename2), c.rename_message);
  EXPECT_EQ(on_screen(kRename1) || on_screen(kRename2), c.rename_message);
  EXPECT_EQ(on_screen(kEnterName), c.enter_name_message);
  EXPECT_EQ(on_screen("Error opening file."), c.enter_name_message);
}

// Only the first five characters count. "Jo Smith" has a blank among them ("Jo Sm") and goes to
// azurmon.app, while the blank in "Johnn Smith" is the sixth character and does no harm. A dot is
// refused in front but kept inside, as in "Jo.Sm". Byte 8E is a capital A with diaeresis in code
// page 437, hence C3 84 in the UTF-8 file name. The literal "Ab\x7F" "cd" is split because c and d
// are hex digits and would otherwise join the escape.
const NameCase kNameCases[] = {
    {"LongName", {"Johnny Smith"}, {"Johnn.app"}, "Johnny Smith", false, false},
    {"ShortName", {"Al"}, {"Al.app"}, "Al", false, false},
    {"BlankInFirstFive", {"Jo Smith"}, {"azurmon.app"}, "Jo Smith", true, false},
    {"LeadingBlank", {" Bob"}, {"azurmon.app"}, " Bob", true, false},
    {"BlankAfterFive", {"Johnn Smith"}, {"Johnn.app"}, "Johnn Smith", false, false},
    {"EmptyName", {""}, {}, "", false, true},
    {"Slash", {"a/b"}, {"azurmon.app"}, "a/b", true, false},
    {"DotDotSlash", {"../x"}, {"azurmon.app"}, "../x", true, false},
    {"DosRefuses", {"Ab?cd"}, {"azurmon.app"}, "Ab?cd", true, false},
    {"Backslash", {"C:\\x"}, {"azurmon.app"}, "C:\\x", true, false},
    {"Del", {"Ab\x7F" "cd"}, {"azurmon.app"}, "Ab\x7F" "cd", true, false},
    {"DotFirstWouldHide", {".bob"}, {"azurmon.app"}, ".bob", true, false},
    {"DotsOnly", {".."}, {"azurmon.app"}, "..", true, false},
    {"DotInside", {"Jo.Sm"}, {"Jo.Sm.app"}, "Jo.Sm", false, false},
    {"HighByteAsUtf8", {"\x8Erger"}, {"\xC3\x84rger.app"}, "\x8Erger", false, false},
    {"SameFiveLettersReplace", {"Johnny Smith", "Johnnie"}, {"Johnn.app"}, "Johnnie", false,
     false},
    {"FallbackFlagCleared", {"Jo Smith", "Al"}, {"Al.app", "azurmon.app"}, "", false, false},
};

INSTANTIATE_TEST_SUITE_P(Names, FileNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AmProjDir, ASymlinkOfTheFileNameIsReplacedNotFollowed) {
  write_file("victim.txt", "keep me");
  // The link's target is relative, so it resolves inside the test's directory, where victim.txt
  // was just written.
  ASSERT_EQ(symlink("victim.txt", "Johnn.app"), 0);
  std::vector<std::string> answers(18);
  answers[0] = "Johnny";
  run_form(am_proj::distro, answers);
  struct stat st;
  // lstat looks at the name itself. stat would follow a link that was still there and report the
  // regular file behind it, so the check below would pass wrongly.
  ASSERT_EQ(lstat("Johnn.app", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read_file("victim.txt"), "keep me");
  EXPECT_NE(read_file("Johnn.app").find("Real Name: Johnny"), std::string::npos);
}

TEST_F(AmProjDir, AFileThatCannotBeCreatedIsReportedAndTheFormGoesOn) {
  // The name itself is valid, so the form tries Johnn.app and fails at creating it. This is a
  // different path from the refused names, which turn to azurmon.app.
  ASSERT_EQ(mkdir("Johnn.app", 0755), 0);  // a directory holds the name
  std::vector<std::string> answers(18);
  answers[0] = "Johnny";
  run_form(am_proj::distro, answers);
  EXPECT_TRUE(on_screen("Error opening file."));
  EXPECT_TRUE(on_screen(kEnterName));
  // The banner on row 23, where a successful distro run also puts it, shows that the form asked
  // its remaining questions after the error. Only the 25 characters of the banner itself are read
  // here.
  EXPECT_EQ(row_text(console_screen(), 23, 28, 25), "-=\xF0THANKS FOR APPLYING\xF0=-");
  EXPECT_FALSE(on_screen(kRename1));
}

// A folder that takes no new file: the applicant's earlier file, writable, is rewritten in
// place, so the answers are not lost.
TEST_F(AmProjDir, AWritableFileInAReadOnlyFolderIsRewrittenInPlace) {
  write_file("Johnn.app", "an earlier application, longer than nothing");
  // The lambda hands its finding back as a number, 1 when the open error is on the screen and 0
  // when it is not, and the status is checked after the call.
  int status = testing_support::run_in_read_only_folder(dir_.string(), {"Johnn.app"}, [] {
    std::vector<std::string> answers(18);
    answers[0] = "Johnny Smith";
    run_form(am_proj::distro, answers);
    return on_screen("Error opening file.") ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
  // No other file may be left in the folder, neither a fallback nor a half-written one.
  EXPECT_EQ(other_files(), std::vector<std::string>{"Johnn.app"});
  // rfind with position 0 can match only at the very start, so this tests that the file begins
  // with the new heading and the earlier text is gone from there.
  EXPECT_EQ(read_file("Johnn.app").rfind("\r\n \t\tDISTRO APPLICATION\r\n", 0), 0u);
  EXPECT_NE(read_file("Johnn.app").find("\r\nReal Name: Johnny Smith\r\n"), std::string::npos);
}

// ---- Where the questions stand -----------------------------------------------------------

struct Field {
  int x, y;              // the answer position: the first dot of the frame
  const char* question;  // the text that stands right before the frame, or null
};

// A row's text from column 1, as it stands when the first reason frame waits: the lead-ins'
// line feeds have scrolled the earlier questions up to here.
struct Line {
  int y;
  const char* text;
};

// The fields stand in the order the form reads its answers, with the four reason lines last. The
// test relies on that to know when to compare at_reasons.
struct PositionCase {
  const char* form_name;
  FormFn form;
  std::vector<Field> fields;
  std::vector<Line> at_reasons;
};

// The six questions that open all four forms. They start in column 1, so x is the question's
// length plus 2: "What is your real name? " has 24 characters, its bracket stands in column 25 and
// the first dot in column 26. with_head copies this list while kPositionCases is initialised, so
// it must stay above that table.
const std::vector<Field> kHead = {
    {26, 15, "What is your real name? "}, {23, 16, "What is your handle? "},
    {29, 17, "What is your voice number? "}, {24, 18, "What is your address? "},
    {27, 19, "What is your city/state? "},   {24, 20, "What is your zipcode? "},
};

std::vector<Field> with_head(std::vector<Field> rest) {
  std::vector<Field> all = kHead;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// A field's row is the one it has while its own answer is read; at_reasons holds rows after later
// scrolling. In distro the node count is answered on row 24 and the next question on row 16. By
// the first reason the node count stands on row 8 and that next question on row 10. A null
// question marks a frame with no question right before it: the reasons, the user references, and
// frames whose question stands on a row above.
const PositionCase kPositionCases[] = {
    {"distro", am_proj::distro,
     with_head({{25, 22, "What is your BBS name? "},
                {27, 23, "What is your BBS number? "},
                {37, 24, "How many nodes does your BBS have? "},
                {32, 16, "What BBS software do you use? "},
                {45, 17, "How many Megz does your board have online? "},
                {45, 18, "Approx. how many users does your BBS have? "},
                {44, 19, "What is the type and speed of your modem? "},
                {36, 20, "Please list your affils (if any): "},
                {2, 17, nullptr}, {2, 18, nullptr}, {2, 19, nullptr}, {2, 20, nullptr}}),
     {{1, "What is your voice number? [a3."}, {2, "What is your address? [a4."},
      {3, "What is your city/state? [a5."}, {4, "What is your zipcode? [a6."}, {5, " "},
      {6, "What is your BBS name? [a7."}, {7, "What is your BBS number? [a8."},
      {8, "How many nodes does your BBS have? [a9."}, {9, " "},
      {10, "What BBS software do you use? [a10."},
      {11, "How many Megz does your board have online? [a11."},
      {12, "Approx. how many users does your BBS have? [a12."},
      {13, "What is the type and speed of your modem? [a13."},
      {14, "Please list your affils (if any): [a14."}, {15, " "},
      {16, "Leave up to four lines stating why you want to be in AM: "}}},
    {"artist", am_proj::artist,
     with_head({{2, 23, nullptr}, {2, 14, nullptr}, {25, 14, nullptr}, {48, 14, nullptr},
                {2, 18, nullptr}, {2, 19, nullptr}, {2, 20, nullptr}, {2, 21, nullptr}}),
     {{3, " "}, {4, "What is your real name? [a1."}, {9, "What is your zipcode? [a6."},
      {11, "What type of work do you do (ANSi/VGA/ETC)? "}, {12, "[a7."},
      {13, "Give 3 user references: "}, {14, "[a8.."}, {15, " "},
      {17, "Leave up to four line stating why you want to be in AM: "}}},
    {"courier", am_proj::courier,
     with_head({{41, 14, "Are you willing to call long distance? "}, {30, 16, nullptr},
                {44, 17, "What is the type and speed of your modem? "}, {2, 16, nullptr},
                {25, 16, nullptr}, {48, 16, nullptr}, {2, 19, nullptr}, {2, 20, nullptr},
                {2, 21, nullptr}, {2, 22, nullptr}}),
     {{3, " "}, {4, "What is your real name? [a1."}, {9, "What is your zipcode? [a6."},
      {10, "Are you willing to call long distance? [a7."},
      {11, "How much money (in LD phone calls) are you willing to spend every month? "},
      {12, "                            [a8."},
      {13, "What is the type and speed of your modem? [a9."}, {14, " "},
      {15, "Give 3 user references: "}, {16, "[a10."},
      {18, "Leave up to four line stating why you want to be in AM: "}}},
    {"musician", am_proj::musician,
     with_head({{2, 17, nullptr}, {52, 18, "What type of work do you do (VOCS/MODS/WAVS/ETC)? "},
                {53, 19, "How many (MODS/WAVS/VOCS) can you produce a month? "},
                {2, 15, nullptr}, {25, 15, nullptr}, {48, 15, nullptr}, {2, 18, nullptr},
                {2, 19, nullptr}, {2, 20, nullptr}, {2, 21, nullptr}}),
     {{2, " "}, {3, "What is your real name? [a1."}, {8, "What is your zipcode? [a6."},
      {10, "What brand of sound card(s) do you own (SOUND BLASTER/ROLAND/ETC)?"},
      {11, "[a7."}, {12, "What type of work do you do (VOCS/MODS/WAVS/ETC)? [a8."},
      {13, "How many (MODS/WAVS/VOCS) can you produce a month? [a9."},
      {14, "Give 3 user references: "}, {15, "[a10."},
      {17, "Leave up to four line stating why you want to be in AM: "}}},
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.form_name; }

class QuestionPositionTest : public AmProjDir,
                             public ::testing::WithParamInterface<PositionCase> {};

// The questions are written at the cursor, the answers read at fixed positions: they meet
// on the first dot of each frame only when the screen file and the lead-ins are right.
TEST_P(QuestionPositionTest, EachAnswerIsReadOnTheFirstDotOfItsFrame) {
  const PositionCase& c = GetParam();
  KeyScript script;
  int64_t t = 0;
  // Answers are scheduled 1000 apart, with a probe one tick before each: the first probe at 999,
  // the first answer at 1000. The probe thus sees the frame while the form waits and before a
  // typed character covers its dots.
  for (size_t i = 0; i < c.fields.size(); ++i) {
    const Field f = c.fields[i];
    t += 1000;
    // True for the fourth field from the end, the first reason: with distro's 18 fields that is i
    // = 14. The other probes get an empty list and compare no rows.
    const std::vector<Line> lines =
        i + 4 == c.fields.size() ? c.at_reasons : std::vector<Line>{};
    // The captures are copies because the probe runs later, inside c.form(), when this pass of the
    // loop and its locals are gone.
    script.at(t - 1).probe([f, i, lines](const Screen& s) {
      SCOPED_TRACE("answer " + std::to_string(i + 1));
      EXPECT_EQ(s.cursor_x, f.x);
      EXPECT_EQ(s.cursor_y, f.y);
      EXPECT_EQ(char_at(s, f.x - 1, f.y), '[');
      // The low four bits are the text colour and the high ones the background: dark grey for the
      // bracket, light red for the first dot and red for the question, all on black.
      EXPECT_EQ(attr_at(s, f.x - 1, f.y), 0x08);
      EXPECT_EQ(char_at(s, f.x, f.y), '.');
      EXPECT_EQ(attr_at(s, f.x, f.y), 0x0C);
      if (f.question) {
        int len = static_cast<int>(std::string(f.question).size());
        // The question is read backwards from its frame. For x = 26 and 24 characters it starts at
        // 26 - 1 - 24 = column 1.
        EXPECT_EQ(row_text(s, f.y, f.x - 1 - len, len), f.question);
        EXPECT_EQ(attr_at(s, f.x - 1 - len, f.y), 0x04);
      }
      for (const Line& l : lines) {
        std::string text = l.text;
        // Only as many columns as the text has are compared, so a line given as " " checks just
        // the first column of its row. In "[a3." the typed answer has replaced the first two dots
        // and the next one is still there.
        EXPECT_EQ(row_text(s, l.y, 1, static_cast<int>(text.size())), text) << "row " << l.y;
      }
    });
    // The answers are numbered a1, a2 and so on, so the rows in at_reasons show which answer
    // landed in which frame.
    script.at(t).text("a" + std::to_string(i + 1) + "\n");
  }
  script.at(t + 1000).key('x');
  console_open_headless(std::move(script));
  textbackground(0);
  c.form();
  EXPECT_TRUE(input_ended());
}

INSTANTIATE_TEST_SUITE_P(Forms, QuestionPositionTest, ::testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.form_name); });

// ---- Frames and banner -------------------------------------------------------------------

struct Cell {
  int x, y;
  char ch;
  TextAttribute attr;
};

// The drawing helpers are called directly, with no form and no scripted keys, so their cells,
// colours and final cursor can be checked apart from any question.
TEST(AmProjDrawing, FrameAndBannerCellsAndColours) {
  console_open_headless();
  gotoxy(1, 1);
  // The frame takes the given width plus 6 columns: a bracket and two shaded dots on either side.
  // Width 2 fills columns 1 to 8 and leaves the cursor in column 9; width 74 fills all 80.
  am_proj::brackets(2);
  EXPECT_EQ(wherex(), 9);
  EXPECT_EQ(text_attribute() & 0x0F, 15);
  gotoxy(1, 3);
  am_proj::brackets(74);  // fills the row: the cursor goes on to the next
  EXPECT_EQ(wherex(), 1);
  EXPECT_EQ(wherey(), 4);
  am_proj::thanks(28, 5);
  EXPECT_EQ(wherex(), 53);
  EXPECT_EQ(wherey(), 5);
  EXPECT_EQ(text_attribute() & 0x0F, 12);
  // Both ends of the frames and the banner are listed, where the colours change. The shading runs
  // light red, red, light grey and back again.
  const Cell cells[] = {
      {1, 1, '[', 8},   {2, 1, '.', 12},  {3, 1, '.', 4},   {4, 1, '.', 7},  {5, 1, '.', 7},
      {6, 1, '.', 4},   {7, 1, '.', 12},  {8, 1, ']', 8},   {1, 3, '[', 8},  {79, 3, '.', 12},
      {80, 3, ']', 8},  {28, 5, '-', 12}, {29, 5, '=', 4},  {30, 5, '\xF0', 14},
      {31, 5, 'T', 15}, {49, 5, 'G', 15}, {50, 5, '\xF0', 14}, {51, 5, '=', 4},
      {52, 5, '-', 12},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(char_at(console_screen(), c.x, c.y), c.ch);
    // The whole attribute is compared, so the background must be black as well, unlike the masked
    // checks of the current colour above.
    EXPECT_EQ(attr_at(console_screen(), c.x, c.y), c.attr);
  }
  // The 74 inner dots lie in columns 4 to 77, between the two shaded dots on either side.
  EXPECT_EQ(row_text(console_screen(), 3, 4, 74), std::string(74, '.'));
}

}  // namespace
