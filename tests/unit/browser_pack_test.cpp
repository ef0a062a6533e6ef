// The browser on a pack: scan_files lists a .zip's members as a folder's files (base
// names, aliases that keep equal names apart, the pack's order, the 5000 bound), each entry
// draws its own member, and a pack or member that cannot be read ends with DOS error 100.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dosfs.h"
#include "headless_backend.h"
#include "renderer_hooks.h"
#include "screen_text.h"
#include "temp_dir.h"
#include "video_memory.h"
#include "viewer.h"
#include "zip_maker.h"

using testing_support::row_text;
using zip_maker::Kind;

namespace {

struct Member {
  std::string name;
  std::string data;
  Kind kind = Kind::deflated;
};

// A folder for one test, made current, with the packs written into it.
class BrowserPack : public testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path();
    ASSERT_FALSE(root_.empty());
    char* old = getcwd(nullptr, 0);
    old_ = old;
    std::free(old);
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    amview::search_pack.clear();
    EXPECT_EQ(chdir(old_.c_str()), 0);
  }

  static void make_pack(const std::string& name, const std::vector<Member>& members) {
    zip_maker::ZipMaker zip(name);
    for (const Member& m : members) ASSERT_TRUE(zip.add(m.name, m.data, m.kind)) << m.name;
    ASSERT_TRUE(zip.close());
  }
  static void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // The names scan_files lists for `pack` with `mask`.
  std::vector<std::string> scan(const std::string& pack, const std::string& mask) {
    amview::search_pack = pack;
    console::console_open_headless();
    list_.assign(amview::kFileListBytes, 0);
    int16_t count = -1;
    amview::scan_files(mask, list_.data(), count);
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(amview::entry_name(list_.data(), i));
    return names;
  }

  // Row 1 as entry `index` of the last scan drew it, opened as the browse/view loop opens it.
  std::string view_entry(int index) {
    static std::string drawn;
    drawn = "(none)";
    amview::render_hooks.drawn = [](const console::Screen& s) { drawn = row_text(s, 1, 1, 12); };
    amview::render_file(amview::entry_name(list_.data(), index), 0, amview::kViewMode,
                        amview::entry_file(index));
    amview::render_hooks = amview::RenderHooks{};
    while (!drawn.empty() && drawn.back() == ' ') drawn.pop_back();
    return drawn;
  }

  testing_support::TempDir dir_{"am-browser-pack"};  // removed after TearDown
  std::string root_, old_;
  std::vector<uint8_t> list_;
};

// Base names from every subfolder, in the pack's order; a second member of a name (a
// duplicate base name, or a valid name an earlier alias already holds) is listed under an
// alias of its own; a "../" member is listed by its base name and read from the pack;
// directories and what the mask leaves out are not listed. Each entry draws its member.
TEST_F(BrowserPack, ListsMembersByBaseNameInPackOrderAndDrawsEach) {
  make_pack("art.zip", {{"TOP.ANS", "top"},
                        {"group/", "", Kind::directory},
                        {"group/x.ans", "group x"},
                        {"readme.txt", "not art"},
                        {"other/X.ANS", "other x", Kind::stored},
                        {"group/a very long name.ans", "long one"},
                        {"other/a very long name.ans", "long two"},
                        {"late/X~1.ANS", "late x~1"},
                        {"../evil.ans", "climber"},
                        {"dos\\PIECE.ANS", "dos piece"}});
  const std::vector<std::string> want = {"TOP.ANS",      "x.ans",        "X~1.ANS",
                                         "AVERYL~1.ANS", "AVERYL~2.ANS", "X~1~1.ANS",
                                         "evil.ans",     "PIECE.ANS"};
  const std::vector<std::string> drawn = {"top",      "group x",  "other x",  "long one",
                                          "long two", "late x~1", "climber",  "dos piece"};
  ASSERT_EQ(scan("art.zip", "*.ANS"), want);
  for (int i = 1; i <= static_cast<int>(want.size()); ++i)
    EXPECT_EQ(view_entry(i), drawn[i - 1]) << want[i - 1];
  EXPECT_EQ(access("../evil.ans", F_OK), -1) << "nothing is unpacked";
  // A member has its name whatever the mask finds it by.
  EXPECT_EQ(scan("art.zip", "X*.ANS"), (std::vector<std::string>{"x.ans", "X~1.ANS", "X~1~1.ANS"}));
}

// The list holds the first 5000 matches in pack order.
TEST_F(BrowserPack, StopsAtTheFiveThousandthMatch) {
  std::vector<Member> members;
  for (int i = 0; i < amview::kMaxEntries + 3; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ANS", i);
    members.push_back({name, "x", Kind::stored});
  }
  make_pack("many.zip", members);
  std::vector<std::string> names = scan("many.zip", "*.ANS");
  ASSERT_EQ(names.size(), static_cast<size_t>(amview::kMaxEntries));
  EXPECT_EQ(names.front(), "F0000.ANS");
  EXPECT_EQ(names.back(), "F4999.ANS");
}

// A file that is not a zip cannot be listed at all: 100 names the pack.
TEST_F(BrowserPack, AFileThatIsNotAZipEndsWith100) {
  write_file("notzip.zip", "this is not a zip archive at all");
  EXPECT_EXIT((dup2(2, 1), scan("notzip.zip", "*.ANS")), testing::ExitedWithCode(100),
              "Runtime error 100 at read pack \"notzip\\.zip\"");
}

// Damage in a member's data: the pack cut part way through it, or a byte changed so its
// checksum fails. The member is still listed; drawing it shows the lines that came before
// the fault, then error 100 names the entry.
TEST_F(BrowserPack, AMemberDamagedPartWayDrawsWhatCameBeforeThen100) {
  std::string art;
  for (int line = 0; line < 12000; ++line) art += "LINE" + std::to_string(line) + "\r\n";
  make_pack("whole.zip", {{"BAD.ANS", art, Kind::stored}, {"NEXT.ANS", "next"}});
  const std::string bytes = dir_.read("whole.zip");
  const size_t line300 = bytes.find("LINE300\r\n"), line399 = bytes.find("LINE11999");
  ASSERT_NE(line399, std::string::npos);
  std::string flipped = bytes;
  flipped[line399] = 'X';
  struct Case {
    const char* what;
    std::string pack_bytes;
    const char* last_line;  // the last line of the member on the screen at the fault
  };
  const Case cases[] = {{"cut in the data", bytes.substr(0, line300 + 9), "LINE299  "},
                        {"bad checksum", flipped, "XINE11999"}};
  // The rows on the screen when the fault is reported, one a line.
  amview::render_hooks.read_failed = [](int) {
    for (int y = 1; y <= 25; ++y) {
      std::string row = row_text(console::video_memory(), y, 1, 9);
      for (char& ch : row)
        if (ch < ' ' || ch > '~') ch = '?';
      std::fprintf(stderr, "%s\n", row.c_str());
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("bad.zip", c.pack_bytes);
    ASSERT_EQ(scan("bad.zip", "*.ANS").front(), "BAD.ANS");
    EXPECT_EXIT((dup2(2, 1), view_entry(1)), testing::ExitedWithCode(100),
                std::string(c.last_line) + "\n.*Runtime error 100 at read file \"BAD\\.ANS\"");
  }
  amview::render_hooks = amview::RenderHooks{};
}

}  // namespace
