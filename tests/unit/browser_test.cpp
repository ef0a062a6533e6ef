// The browser on the headless screen: the movement table and the page, help and
// configuration keys as one table of key runs, what a bar move rewrites, the page painting
// and its indicator, and the directory scan on directories the tests make.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "backend.h"
#include "dosfs.h"
#include "headless_backend.h"
#include "renderer_hooks.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "viewer.h"

using namespace console;
using amview::BrowseOutcome;
using testing_support::attr_at;
using testing_support::char_at;
using testing_support::row_text;

namespace {

constexpr TextAttribute kNormal = 0x09;  // light blue on black
constexpr TextAttribute kBar = 0x71;     // blue on light grey
constexpr uint8_t kMarkChar = 'x';
constexpr TextAttribute kMarkAttr = 0x4E;
constexpr int kStepMs = 10;
const char kBeyondName[] = "ZZZZZZZZ.ZZZ";  // what the block holds behind the list

// ---- Lists and key runs --------------------------------------------------------------

// Stores `name` as entry `index` of the block.
void put_entry(std::vector<uint8_t>& list, int index, const std::string& name) {
  uint8_t* e = list.data() + (index - 1) * amview::kEntryBytes;
  e[0] = static_cast<uint8_t>(name.size());
  std::memcpy(e + 1, name.data(), name.size());
}

// A FileList of `count` entries named E<index>.ANS; every entry behind them holds a name
// that must never show.
std::vector<uint8_t> make_list(int count) {
  std::vector<uint8_t> list(amview::kFileListBytes);
  for (int i = 1; i <= amview::kMaxEntries; ++i)
    put_entry(list, i, i <= count ? "E" + std::to_string(i) + ".ANS" : kBeyondName);
  return list;
}

// The screen cell of page slot p (1-100).
int slot_x(int p) { return 15 * ((p - 1) / 20) + 3; }
int slot_y(int p) { return (p - 1) % 20 + 2; }

struct Key {
  uint8_t ascii;
  uint8_t scan;  // with ascii 0: an extended key
};
constexpr Key kUp{0, 72}, kDown{0, 80}, kLeft{0, 75}, kRight{0, 77}, kHome{0, 71}, kEnd{0, 79};
constexpr Key kPgUp{0, 73}, kPgDn{0, 81}, kAltX{0, 45}, kAltBackslash{0, 43};
constexpr Key kF1{0, 59}, kF2{0, 60}, kF9{0, 67}, kCtrlF6{0, 99}, kEsc{27, 0};
constexpr Key plain(char c) { return Key{static_cast<uint8_t>(c), 0}; }

// Adds the keys, one every kStepMs, and Enter behind them.
KeyScript key_run(const std::vector<Key>& keys) {
  KeyScript script;
  int64_t t = kStepMs;
  for (const Key& k : keys) {
    script.at(t);
    if (k.ascii == 0)
      script.ext(k.scan);
    else
      script.key(k.ascii);
    t += kStepMs;
  }
  script.at(t).key(13);
  return script;
}

void fill_with_mark(Screen& s) {
  for (int i = 0; i < kImageBytes; i += 2) {
    s.video[i] = kMarkChar;
    s.video[i + 1] = kMarkAttr;
  }
}

std::string indicator_text(int page, int pages) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Page %2d of %2d", page, pages);
  return buf;
}

std::string current_directory() {
  std::string dir;
  EXPECT_EQ(dosfs::get_current_directory(dir), dosfs::kOk);
  return dir;
}

using testing_support::TempDir;

void write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Makes `dir` current for one test and goes back afterwards.
struct InDirectory {
  std::string old = current_directory();
  explicit InDirectory(const std::string& dir) { EXPECT_EQ(chdir(dir.c_str()), 0); }
  ~InDirectory() { EXPECT_EQ(chdir(old.c_str()), 0); }
};

// ---- The movement table and the keys -------------------------------------------------

struct BrowseCase {
  const char* name;
  int count;
  int start;               // the selection browse is called with
  std::vector<Key> keys;   // Enter follows them
  int want;                // the selection Enter returns (its page, column and row hold the bar)
  BrowseOutcome outcome = BrowseOutcome::view;
};

class BrowseKeys : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(BrowseKeys, LeaveTheBarWhereTheTableSays) {
  const BrowseCase& c = GetParam();
  const std::vector<uint8_t> list = make_list(c.count);
  const std::string here = current_directory();
  amview::start_directory = here;
  amview::viewer_config.directory = here;
  console_open_headless(key_run(c.keys));
  amview::draw_browser_background();
  int16_t selection = static_cast<int16_t>(c.start);
  BrowseOutcome outcome = amview::browse(selection, list.data(), static_cast<int16_t>(c.count));
  ASSERT_EQ(outcome, c.outcome);
  if (outcome == BrowseOutcome::start_over) return;
  EXPECT_EQ(selection, c.want);

  const Screen& s = console_screen();
  const int page = (c.want + 99) / 100;
  const int pages = c.count <= 100 ? 1 : (c.count + 99) / 100;
  EXPECT_EQ(row_text(s, 24, 65, 13), indicator_text(page, pages));
  for (int p = 1; p <= 100; ++p) {
    const int index = (page - 1) * 100 + p;
    const int x = slot_x(p), y = slot_y(p);
    if (index > c.count) {
      EXPECT_NE(char_at(s, x, y), 'Z') << "entry " << index << " is beyond the list";
      EXPECT_NE(attr_at(s, x, y), kBar) << "the bar on empty slot " << p;
      continue;
    }
    const std::string name = amview::entry_name(list.data(), index);
    EXPECT_EQ(row_text(s, y, x, static_cast<int>(name.size())), name) << "entry " << index;
    EXPECT_EQ(attr_at(s, x, y), index == c.want ? kBar : kNormal) << "entry " << index;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrowseKeys,
    ::testing::Values(
        // One full page.
        BrowseCase{"end_on_100_goes_to_column_5_row_20", 100, 1, {kEnd}, 100},
        BrowseCase{"right_in_column_5_is_refused", 100, 85, {kRight}, 85},
        BrowseCase{"pgdn_on_the_only_page_keeps_the_bar", 100, 7, {kPgDn}, 7},
        // Two pages.
        BrowseCase{"down_on_entry_100_stays_on_the_page", 101, 100, {kDown}, 100},
        BrowseCase{"pgdn_to_a_single_entry_page", 101, 50, {kPgDn}, 101},
        BrowseCase{"end_on_a_single_entry_page_stays", 101, 1, {kPgDn, kEnd}, 101},
        BrowseCase{"end_on_page_2_of_140_goes_to_entry_140", 140, 1, {kPgDn, kEnd}, 140},
        BrowseCase{"end_on_a_full_page_before_the_last", 250, 120, {kEnd}, 200},
        BrowseCase{"alt_x_near_the_page_end_stops_at_100", 105, 98, {kAltX}, 100},
        BrowseCase{"alt_x_never_crosses_to_the_next_page", 200, 95, {kAltX}, 100},
        BrowseCase{"returned_200_is_page_2_column_5_row_20", 200, 200, {}, 200},
        BrowseCase{"returned_150_is_page_2_column_3_row_10", 200, 150, {}, 150},
        BrowseCase{"pgdn_on_the_last_page_keeps_the_bar", 140, 120, {kPgDn}, 120},
        BrowseCase{"pgup_puts_the_bar_on_the_first_entry", 140, 130, {kPgUp}, 1},
        BrowseCase{"pgup_on_the_first_page_keeps_the_bar", 140, 30, {kPgUp}, 30},
        // Up, Down, Left, Right.
        BrowseCase{"up_at_column_1_row_1_is_refused", 50, 1, {kUp}, 1},
        BrowseCase{"up_at_row_1_goes_to_row_20_of_the_column_before", 50, 41, {kUp}, 40},
        BrowseCase{"up_within_a_column", 50, 7, {kUp}, 6},
        BrowseCase{"down_at_row_20_goes_to_row_1_of_the_next_column", 50, 40, {kDown}, 41},
        BrowseCase{"down_on_the_last_entry_is_refused", 40, 40, {kDown}, 40},
        BrowseCase{"right_onto_a_missing_entry_is_refused", 30, 15, {kRight}, 15},
        BrowseCase{"right_onto_an_entry", 30, 5, {kRight}, 25},
        BrowseCase{"right_never_crosses_to_the_next_page", 300, 190, {kRight}, 190},
        BrowseCase{"left_in_column_1_is_refused", 30, 5, {kLeft}, 5},
        BrowseCase{"left_keeps_the_row", 30, 25, {kLeft}, 5},
        // Home and the jumps of ten.
        BrowseCase{"home_goes_to_the_first_entry_of_the_page", 200, 150, {kHome}, 101},
        BrowseCase{"alt_backslash_in_the_first_ten_is_home", 200, 107, {kAltBackslash}, 101},
        BrowseCase{"alt_backslash_on_the_tenth_is_home", 50, 10, {kAltBackslash}, 1},
        BrowseCase{"alt_backslash_from_row_11_or_more_goes_up_ten", 50, 15, {kAltBackslash}, 5},
        BrowseCase{"alt_backslash_from_row_10_or_less_goes_to_the_column_before", 50, 25,
                   {kAltBackslash}, 15},
        BrowseCase{"alt_x_from_row_10_or_less_goes_down_ten", 50, 5, {kAltX}, 15},
        BrowseCase{"alt_x_from_row_11_or_more_goes_to_the_next_column", 50, 15, {kAltX}, 25},
        BrowseCase{"alt_x_without_ten_more_entries_is_end", 20, 15, {kAltX}, 20},
        // Plain keys with the codes of the page and help keys, and keys that do nothing.
        BrowseCase{"capital_q_is_pgdn", 140, 1, {plain('Q')}, 101},
        BrowseCase{"capital_i_is_pgup", 140, 101, {plain('I')}, 1},
        BrowseCase{"lower_case_q_and_i_do_nothing", 140, 5, {plain('q'), plain('i')}, 5},
        BrowseCase{"capital_h_is_not_up", 140, 5, {plain('H')}, 5},
        BrowseCase{"f2_plus_and_minus_do_nothing", 140, 5, {kF2, plain('+'), plain('-')}, 5},
        // Help: the key that leaves it is taken by the help screen (Q turns no page), and
        // an extended key leaves its scan code for the browser as a plain code.
        BrowseCase{"f1_takes_the_next_key", 140, 5, {kF1, plain('Q')}, 5},
        BrowseCase{"semicolon_is_f1", 140, 5, {plain(';'), plain('Q')}, 5},
        BrowseCase{"escape_leaves_help_not_the_browser", 140, 5, {kF1, kEsc}, 5},
        BrowseCase{"pgdn_leaving_help_turns_the_page", 140, 5, {kF1, kPgDn}, 101},
        BrowseCase{"an_arrow_leaving_help_does_nothing", 140, 5, {kF1, kUp}, 5},
        BrowseCase{"f1_leaving_help_shows_it_again", 140, 5, {kF1, kF1, plain('Q')}, 5},
        // The configuration key.
        BrowseCase{"f9_is_configuration", 140, 5, {kF9}, 0, BrowseOutcome::start_over},
        BrowseCase{"ctrl_f6_is_configuration", 140, 5, {kCtrlF6}, 0, BrowseOutcome::start_over},
        BrowseCase{"c_is_configuration", 140, 5, {plain('c')}, 0, BrowseOutcome::start_over},
        BrowseCase{"capital_c_is_configuration", 140, 5, {plain('C')}, 0,
                   BrowseOutcome::start_over},
        // An empty list: no bar moves, Enter gives a selection beyond the list.
        BrowseCase{"empty_list_enter_gives_1", 0, 1, {kDown, kEnd, kAltX, kRight, kPgDn}, 1},
        // A full list.
        BrowseCase{"5000_entries_end_on_page_50", 5000, 4901, {kEnd}, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Browse, EscapeEndsTheProgramWithCode0) {
  const std::vector<uint8_t> list = make_list(10);
  EXPECT_EXIT(
      {
        amview::start_directory = current_directory();
        console_open_headless(KeyScript().at(kStepMs).key(27));
        amview::draw_browser_background();
        int16_t selection = 1;
        amview::browse(selection, list.data(), 10);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- What one key redraws ------------------------------------------------------------

struct RedrawCase {
  const char* name;
  int count, start;
  Key key;
  std::vector<int> rewritten;  // page slots whose names the key writes: old, then new
};

class BarRedraw : public ::testing::TestWithParam<RedrawCase> {};

// Every cell is marked just before the key; afterwards only the names of the slots the
// key moves the bar between may differ from the mark.
TEST_P(BarRedraw, WritesOnlyTheTwoNames) {
  const RedrawCase& c = GetParam();
  const std::vector<uint8_t> list = make_list(c.count);
  Screen after;
  KeyScript script;
  script.at(kStepMs).probe([](const Screen&) { fill_with_mark(console_screen()); });
  script.at(2 * kStepMs);
  if (c.key.ascii == 0)
    script.ext(c.key.scan);
  else
    script.key(c.key.ascii);
  script.at(3 * kStepMs).probe([&after](const Screen& s) { after = s; });
  script.at(4 * kStepMs).key(13);
  console_open_headless(script);
  amview::draw_browser_background();
  int16_t selection = static_cast<int16_t>(c.start);
  ASSERT_EQ(amview::browse(selection, list.data(), static_cast<int16_t>(c.count)),
            BrowseOutcome::view);

  const int page_first = (c.start - 1) / 100 * 100;
  std::set<std::pair<int, int>> written;
  for (size_t k = 0; k < c.rewritten.size(); ++k) {
    const int p = c.rewritten[k];
    const std::string name = amview::entry_name(list.data(), page_first + p);
    const bool is_new = k + 1 == c.rewritten.size();
    EXPECT_EQ(row_text(after, slot_y(p), slot_x(p), static_cast<int>(name.size())), name);
    const bool rewritten_later = !is_new && p == c.rewritten.back();
    if (!rewritten_later) {
      EXPECT_EQ(attr_at(after, slot_x(p), slot_y(p)), is_new ? kBar : kNormal) << "slot " << p;
    }
    for (size_t i = 0; i < name.size(); ++i) written.insert({slot_x(p) + static_cast<int>(i), slot_y(p)});
  }
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      if (written.count({x, y})) continue;
      EXPECT_EQ(char_at(after, x, y), static_cast<char>(kMarkChar)) << "cell " << x << "," << y;
      EXPECT_EQ(attr_at(after, x, y), kMarkAttr) << "cell " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BarRedraw,
    ::testing::Values(RedrawCase{"down", 140, 5, kDown, {5, 6}},
                      RedrawCase{"up_across_columns", 140, 41, kUp, {41, 40}},
                      RedrawCase{"refused_up_writes_nothing", 140, 1, kUp, {}},
                      RedrawCase{"refused_right_writes_nothing", 30, 15, kRight, {}},
                      RedrawCase{"home_on_the_first_entry_writes_it_twice", 140, 1, kHome, {1, 1}},
                      RedrawCase{"end", 140, 101, kEnd, {1, 40}},
                      RedrawCase{"ignored_key_writes_nothing", 140, 5, plain('x'), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Help and configuration ------------------------------------------------------------

// F1 and the semicolon show the help image on a black screen; the key that leaves it brings
// the browser back, page and bar as they were.
TEST(Browse, HelpShowsTheHelpImageAndComesBack) {
  // The browser's last colours before the key are the bar's, so the cleared cells keep its
  // blue foreground on black.
  console_open_headless();
  textcolor(1);
  textbackground(7);
  textbackground(0);
  clrscr();
  amview::show_help_image();
  const Screen help = console_screen();

  const std::vector<uint8_t> list = make_list(140);
  for (Key help_key : {kF1, plain(';')}) {
    Screen during, after;
    KeyScript script;
    script.at(kStepMs);
    if (help_key.ascii == 0)
      script.ext(help_key.scan);
    else
      script.key(help_key.ascii);
    script.at(2 * kStepMs).probe([&during](const Screen& s) { during = s; });
    script.at(3 * kStepMs).key('x');
    script.at(4 * kStepMs).probe([&after](const Screen& s) { after = s; });
    script.at(5 * kStepMs).key(13);
    console_open_headless(script);
    amview::draw_browser_background();
    int16_t selection = 125;
    ASSERT_EQ(amview::browse(selection, list.data(), 140), BrowseOutcome::view);
    EXPECT_EQ(selection, 125);
    EXPECT_EQ(std::memcmp(during.video, help.video, kImageBytes), 0)
        << "help key " << int(help_key.ascii ? help_key.ascii : help_key.scan);
    EXPECT_EQ(row_text(after, 24, 65, 13), "Page  2 of  2");
    EXPECT_EQ(attr_at(after, slot_x(25), slot_y(25)), kBar);
    EXPECT_EQ(row_text(after, slot_y(40), slot_x(40), 8), "E140.ANS");
    // The frame is back: a cell the help image covers shows the background again.
    EXPECT_EQ(std::memcmp(after.video + 2 * 80 * 22, amview::BrowserBackground + 2 * 80 * 22, 160), 0);
  }
}

// The configuration key runs the editor in the start directory and makes the search
// directory current before it returns.
TEST(Browse, ConfigurationKeyEndsInTheSearchDirectory) {
  TempDir start, search;
  InDirectory elsewhere("/");
  amview::start_directory = start.path();
  amview::viewer_config.directory = search.path();
  console_open_headless(key_run({kF9}));
  amview::draw_browser_background();
  const std::vector<uint8_t> list = make_list(10);
  int16_t selection = 3;
  EXPECT_EQ(amview::browse(selection, list.data(), 10), BrowseOutcome::start_over);
  EXPECT_EQ(current_directory(), search.path());
}

// A start or search directory that does not exist ends the program with DOS error 3.
TEST(Browse, ConfigurationKeyWithAMissingDirectoryEndsWithError3) {
  const std::vector<uint8_t> list = make_list(10);
  const std::string here = current_directory();
  for (int missing_one = 0; missing_one < 2; ++missing_one) {
    EXPECT_EXIT(
        {
          amview::start_directory = missing_one == 0 ? "/nonexistent/am-start" : here;
          amview::viewer_config.directory = missing_one == 1 ? "/nonexistent/am-art" : here;
          console_open_headless(key_run({plain('C')}));
          amview::draw_browser_background();
          int16_t selection = 1;
          amview::browse(selection, list.data(), 10);
        },
        ::testing::ExitedWithCode(3), "");
  }
}

// ---- Page painting and the indicator ---------------------------------------------------

// Entries fill a page column by column from its own first slot; nothing else is written,
// not even a blank behind a name.
TEST(PaintPage, WritesTheEntriesAtTheirSlotsInNormalColours) {
  const std::vector<uint8_t> list = make_list(140);
  console_open_headless();
  Screen& s = console_screen();
  fill_with_mark(s);
  textcolor(14);
  textbackground(4);
  amview::paint_page(list.data(), 101, 140, 2);
  const struct {
    int x, y;
    const char* name;
  } at[] = {{3, 2, "E101.ANS"}, {3, 21, "E120.ANS"}, {18, 2, "E121.ANS"}, {18, 21, "E140.ANS"}};
  for (const auto& a : at) {
    EXPECT_EQ(row_text(s, a.y, a.x, 8), a.name);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(attr_at(s, a.x + i, a.y), kNormal);
    EXPECT_EQ(char_at(s, a.x + 8, a.y), static_cast<char>(kMarkChar)) << a.name;
  }
  int written = 0;
  for (int i = 0; i < kImageBytes; i += 2) written += s.video[i + 1] != kMarkAttr;
  EXPECT_EQ(written, 40 * 8);
}

// A 12-character name in columns 1-4 ends on the frame line at 14, 29, 44, 59 and covers
// it; in column 5 it ends at 74, inside the frame. Bytes above 127 are glyphs.
TEST(PaintPage, TwelveCharacterNamesCoverTheFrameLine) {
  std::vector<uint8_t> list = make_list(100);
  const std::string long_name = "ABCDEFGH.AN\x80";
  for (int p : {1, 21, 41, 61, 81}) put_entry(list, p, long_name);
  console_open_headless();
  amview::draw_browser_background();
  const Screen& s = console_screen();
  amview::paint_page(list.data(), 1, 100, 1);
  for (int end : {14, 29, 44, 59, 74}) {
    EXPECT_EQ(static_cast<uint8_t>(char_at(s, end, 2)), 0x80) << "column " << end;
    EXPECT_EQ(attr_at(s, end, 2), kNormal);
    EXPECT_EQ(std::memcmp(cell_at(s, end + 1, 2), amview::BrowserBackground + 2 * (80 + end), 2), 0)
        << "the cell behind " << end << " is the frame's";
  }
}

struct IndicatorCase {
  int page, pages;
  const char* text;
};

TEST(PageIndicator, NumbersRightAlignedEachPieceInItsColour) {
  const IndicatorCase cases[] = {{1, 1, "Page  1 of  1"}, {7, 50, "Page  7 of 50"},
                                 {50, 50, "Page 50 of 50"}, {10, 12, "Page 10 of 12"}};
  const TextAttribute colours[13] = {0x0F, 0x0C, 0x0C, 0x04, 0x04, 0x0D, 0x0D,
                                     0x0F, 0x0F, 0x0C, 0x0C, 0x0D, 0x0D};
  for (const IndicatorCase& c : cases) {
    console_open_headless();
    Screen& s = console_screen();
    fill_with_mark(s);
    textcolor(14 + 16);  // blinking yellow on magenta before: none of it may show
    textbackground(5);
    amview::show_page_indicator(c.page, c.pages);
    EXPECT_EQ(row_text(s, 24, 65, 13), c.text);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(attr_at(s, 65 + i, 24), colours[i]) << c.text << " cell " << i;
    EXPECT_EQ(char_at(s, 64, 24), static_cast<char>(kMarkChar));
    EXPECT_EQ(char_at(s, 78, 24), static_cast<char>(kMarkChar));
  }
}

// ---- The scan ----------------------------------------------------------------------------

// The host names of `dir` in directory order.
std::vector<std::string> directory_order(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (const dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

struct ScanResult {
  std::vector<uint8_t> list;
  int16_t count = -1;
};

// Scans `dir` with `mask` into a block marked with 0xEE, guarded behind its end.
ScanResult scan(const std::string& dir, const std::string& mask) {
  ScanResult r;
  r.list.assign(amview::kFileListBytes + 16, 0xEE);
  r.count = 77;
  InDirectory in(dir);
  console_open_headless();
  amview::scan_files(mask, r.list.data(), r.count);
  return r;
}

// The fixture: plain files that match and do not, and things that are not plain files.
void make_mixed_directory(const TempDir& d) {
  for (const char* f : {"a.ans", "B.ANS", "c.txt", "readme", "longername.ans", "caf\xC3\xA9.ans",
                        ".hidden.ans"})
    d.write(f, "");
  ASSERT_EQ(mkdir((d.path() + "/d.ans").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((d.path() + "/f.ans").c_str(), 0644), 0);
}

struct MaskCase {
  const char* mask;
  std::vector<std::string> host_names;  // the files it finds, in any order
};

// Each entry is a plain file's name as listed (a long name's alias opens its file), in
// directory order, and only entries 1 to count are written.
TEST(ScanFiles, PlainFilesThatMatchInDirectoryOrder) {
  TempDir d;
  make_mixed_directory(d);
  const MaskCase cases[] = {
      {"*.ANS", {"a.ans", "B.ANS", "longername.ans", "caf\xC3\xA9.ans"}},
      {"*.txt", {"c.txt"}},
      {"*", {"readme"}},
      {"?.ANS", {"a.ans", "B.ANS"}},
      {"*.XYZ", {}},
  };
  for (const MaskCase& c : cases) {
    std::vector<std::string> want;
    for (const std::string& n : directory_order(d.path()))
      for (const std::string& h : c.host_names)
        if (n == h) want.push_back(n);
    ScanResult r = scan(d.path(), c.mask);
    ASSERT_EQ(r.count, static_cast<int16_t>(want.size())) << c.mask;
    InDirectory in(d.path());
    for (int i = 1; i <= r.count; ++i) {
      const std::string name = amview::entry_name(r.list.data(), i);
      ASSERT_LE(name.size(), 12u);
      EXPECT_TRUE(dosfs::mask_matches(c.mask, name.c_str())) << name;
      std::string host;
      ASSERT_EQ(dosfs::resolve_name(name, host), dosfs::kOk) << name;
      EXPECT_EQ(host, want[i - 1]) << c.mask << " entry " << i;
      for (unsigned char ch : name) EXPECT_TRUE(ch >= 32 && ch < 127) << name;
    }
    for (size_t b = r.count * amview::kEntryBytes; b < r.list.size(); ++b)
      ASSERT_EQ(r.list[b], 0xEE) << c.mask << " byte " << b;
  }
}

// What render_file drew for an entry, row 1, opened as the browse/view loop opens it.
std::string drawn_row;
void keep_drawn_row(const Screen& s) { drawn_row = row_text(s, 1, 1, 3); }
std::string view_entry(const ScanResult& r, int index) {
  drawn_row = "(none)";
  amview::render_hooks.drawn = keep_drawn_row;
  amview::render_file(amview::entry_name(r.list.data(), index), 0, amview::kViewMode,
                      amview::entry_host_path(index));
  amview::render_hooks = amview::RenderHooks{};
  return drawn_row;
}

// Each alias opens the host file it was listed for, also after the folder has changed:
// one long name removed and another added since the scan, so the aliases worked out anew
// would now name other files. The removed file's alias gives error 2.
TEST(ScanFiles, AnAliasOpensTheFileItWasListedForAfterTheFolderChanged) {
  TempDir d;
  for (const char* f : {"longname_a.ans", "longname_b.ans"})
    write_bytes(d.path() + "/" + f, std::string(f).substr(9, 1) + "!!");
  ScanResult r = scan(d.path(), "*.ANS");
  ASSERT_EQ(r.count, 2);
  int first = amview::entry_name(r.list.data(), 1) == "LONGNA~1.ANS" ? 1 : 2;
  int second = 3 - first;
  ASSERT_EQ(amview::entry_name(r.list.data(), second), "LONGNA~2.ANS");
  std::string kept = amview::entry_host_path(second);  // "./longname_?.ans"
  ASSERT_EQ(unlink((d.path() + "/" + amview::entry_host_path(first).substr(2)).c_str()), 0);
  write_bytes(d.path() + "/longname_c.ans", "c!!");
  InDirectory in(d.path());
  EXPECT_EQ(view_entry(r, second), kept.substr(11, 1) + "!!");
  EXPECT_EXIT((dup2(2, 1), view_entry(r, first)), testing::ExitedWithCode(2),
              "Runtime error 002 at open file \"LONGNA~1\\.ANS\"");
}

// The scan leaves the empty browser frame on the screen with the cursor hidden.
TEST(ScanFiles, LeavesTheBackgroundWithTheCursorHidden) {
  TempDir d;
  d.write("a.ans", "");
  ScanResult r = scan(d.path(), "*.ANS");
  EXPECT_EQ(r.count, 1);
  const Screen& s = console_screen();
  EXPECT_EQ(std::memcmp(s.video, amview::BrowserBackground, kImageBytes), 0);
  EXPECT_TRUE(s.cursor_start & kCursorHidden);
}

TEST(ScanFiles, EmptyDirectoryGivesNoEntries) {
  TempDir d;
  ScanResult r = scan(d.path(), "*.ANS");
  EXPECT_EQ(r.count, 0);
  for (uint8_t b : r.list) ASSERT_EQ(b, 0xEE);
}

// The list holds 5000 entries at most: the first 5000 matches in directory order, and
// nothing is written behind the block.
TEST(ScanFiles, StopsAtTheFiveThousandthMatch) {
  TempDir d;
  constexpr int kFiles = 5003;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ANS", i);
    d.write(name, "");
  }
  d.write("other.txt", "");
  std::vector<std::string> want;
  for (const std::string& n : directory_order(d.path()))
    if (n[0] == 'F') want.push_back(n);
  ScanResult r = scan(d.path(), "*.ANS");
  ASSERT_EQ(r.count, amview::kMaxEntries);
  for (int i = 1; i <= r.count; ++i) ASSERT_EQ(amview::entry_name(r.list.data(), i), want[i - 1]);
  for (size_t b = amview::kFileListBytes; b < r.list.size(); ++b) EXPECT_EQ(r.list[b], 0xEE);
}

}  // namespace
