/*
 * Checks directory searches, the 8.3 aliases they give to long names, and the opening of files
 * through those aliases. Each test works in a fresh current directory, so relative masks and names
 * refer to files it made itself. Most searches go through find_all, which runs one to its end and
 * checks the code it ended with. Directory order belongs to the file system, so results are sorted
 * wherever order is not the point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "dosfs.h"
#include "temp_dir.h"

using namespace dosfs;

namespace {

using Listing = std::vector<std::pair<std::string, std::string>>;  // (listed, host)

// A fresh directory under /tmp made current for the test; all put back afterwards.
class DosfsFind : public ::testing::Test {
 protected:
  // The old directory is saved before chdir, since TearDown needs it to get back.
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    root_ = temp_.path();
    ASSERT_EQ(get_current_directory(saved_), kOk);
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  // Runs before temp_ is destroyed, so the process has left the tree by the time it is removed.
  void TearDown() override {
    ASSERT_EQ(chdir(saved_.c_str()), 0);
  }
  static void make_file(const std::string& name, const std::string& text = "x") {
    std::ofstream(name, std::ios::binary) << text;
  }
  testing_support::TempDir temp_{"dosfs_find"};
  std::string root_, saved_;
};

// Every (listed name, host name) a search in `dir` finds for `mask`, in the order found.
Listing find_all(const std::string& dir, const char* mask, DosError* first = nullptr) {
  Listing out;
  DirSearch s;
  FoundName f;
  DosError r = find_first_in(dir, mask, s, f);
  // A caller that passes first wants to judge the opening result itself; the check after the loop
  // is then left out.
  if (first != nullptr) *first = r;
  while (r == kOk) {
    out.emplace_back(f.name, f.host_name);
    r = find_next(s, f);
  }
  if (first == nullptr) {
    EXPECT_TRUE(r == kNoMoreFiles || r == kFileNotFound) << r;
  }
  // Once a name has been found, the search may end only with kNoMoreFiles; kFileNotFound is for a
  // search that found nothing at all.
  if (!out.empty()) {
    EXPECT_EQ(r, kNoMoreFiles);
  }
  return out;
}

Listing sorted(Listing l) {
  std::sort(l.begin(), l.end());
  return l;
}

}  // namespace

TEST_F(DosfsFind, ListsOnlyPlainFilesUnderTheirEightThreeNames) {
  make_file("ART1.ANS");
  make_file("art2.ans");
  make_file("NOTES.TXT");
  make_file(".HIDDEN.ANS");
  make_file("long name art.ans");
  ASSERT_EQ(mkdir("SUB.ANS", 0755), 0);
  ASSERT_EQ(mkfifo("PIPE.ANS", 0644), 0);
  // Links count as what they lead to: the one to a file is listed, while those to nothing, to a
  // directory and to a device are not.
  ASSERT_EQ(symlink("ART1.ANS", "LINK.ANS"), 0);
  ASSERT_EQ(symlink("nowhere", "DEAD.ANS"), 0);
  ASSERT_EQ(symlink("SUB.ANS", "DIRLINK.ANS"), 0);
  ASSERT_EQ(symlink("/dev/null", "DEVICE.ANS"), 0);
  // A valid 8.3 name is listed in its own case and only the long name gets an alias. Sorting by
  // bytes puts the lower case name last.
  EXPECT_EQ(sorted(find_all("", "*.ANS")), (Listing{{"ART1.ANS", "ART1.ANS"},
                                                    {"LINK.ANS", "LINK.ANS"},
                                                    {"LONGNA~1.ANS", "long name art.ans"},
                                                    {"art2.ans", "art2.ans"}}));
  EXPECT_EQ(sorted(find_all(root_, "*.txt")), (Listing{{"NOTES.TXT", "NOTES.TXT"}}));
  // The mask is held against the alias, not the host name.
  EXPECT_EQ(sorted(find_all("", "LONGNA~1.*")),
            (Listing{{"LONGNA~1.ANS", "long name art.ans"}}));
}

TEST_F(DosfsFind, SameNamesInEveryScanAndAliasesAvoidValidNames) {
  // Both creation orders, so that in one of the two directories the valid name is likely
  // to come after the long one in directory order, whatever the file system's order.
  for (int order = 0; order < 2; ++order) {
    std::string d = root_ + "/d" + std::to_string(order);
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    std::vector<std::string> names = {"long name art.ans", "long name art 2.ans",
                                      "f o o.ans", "FOO~1.ANS"};
    if (order == 1) std::reverse(names.begin(), names.end());
    for (const std::string& n : names) make_file(d + "/" + n);
    Listing first = find_all(d, "*.*");
    EXPECT_EQ(find_all(d, "*.*"), first);  // same order, same aliases
    Listing by_host;
    // The pairs are swapped to sort by host name, which puts FOO~1.ANS at 0 and "f o o.ans" at 1
    // in both rounds.
    for (const auto& [listed, host] : first) by_host.emplace_back(host, listed);
    std::sort(by_host.begin(), by_host.end());
    ASSERT_EQ(by_host.size(), 4u);
    EXPECT_EQ(by_host[0], (std::pair<std::string, std::string>{"FOO~1.ANS", "FOO~1.ANS"}));
    // The alias must be ~2 even if the long name is read before FOO~1.ANS, so valid names have to
    // be known before numbers are given out.
    EXPECT_EQ(by_host[1], (std::pair<std::string, std::string>{"f o o.ans", "FOO~2.ANS"}));
    // The two long names share a stem: ~1 and ~2 in directory order.
    std::vector<std::string> longs;
    // Taken from the unsorted listing, because the numbers follow the order found.
    for (const auto& [listed, host] : first)
      if (host.rfind("long", 0) == 0) longs.push_back(listed);
    EXPECT_EQ(longs, (std::vector<std::string>{"LONGNA~1.ANS", "LONGNA~2.ANS"}));
  }
}

TEST_F(DosfsFind, EndsAndFailuresGiveDosNumbers) {
  DosError first;
  EXPECT_TRUE(find_all("", "*.ANS", &first).empty());
  EXPECT_EQ(first, kFileNotFound);
  EXPECT_TRUE(find_all(root_ + "/missing", "*.*", &first).empty());
  EXPECT_EQ(first, kPathNotFound);
  make_file("A.ANS");
  // A plain file used as the directory gives the same number as a missing one.
  EXPECT_TRUE(find_all(root_ + "/A.ANS", "*.*", &first).empty());
  EXPECT_EQ(first, kPathNotFound);

  DirSearch s;
  FoundName f;
  ASSERT_EQ(find_first("*.ANS", s, f), kOk);
  EXPECT_EQ(find_next(s, f), kNoMoreFiles);
  EXPECT_EQ(find_next(s, f), kNoMoreFiles);  // stays at the end
}

TEST_F(DosfsFind, SearchStoppedEarlyCanBeClosedAndStartedAgain) {
  for (int i = 0; i < 5; ++i) make_file("F" + std::to_string(i) + ".ANS");
  DirSearch s;
  FoundName f;
  ASSERT_EQ(find_first("*.ANS", s, f), kOk);
  ASSERT_EQ(find_next(s, f), kOk);
  find_close(s);
  // Closing twice is allowed, and a closed search then answers as one that has reached its end.
  find_close(s);
  EXPECT_EQ(find_next(s, f), kNoMoreFiles);
  // All five come back, so the new search does not go on from where the old one stopped.
  EXPECT_EQ(find_all("", "*.ANS").size(), 5u);
}

TEST_F(DosfsFind, AliasOpensTheRealFile) {
  make_file("long name art.ans", "the long one");
  make_file("foo.ans", "lower case");
  ASSERT_EQ(mkdir("ADIR", 0755), 0);
  struct Case {
    const char* name;
    DosError result;
    const char* host;
  };
  // When nothing matches, host still receives the name as given. The "sub" row succeeds although
  // no such directory was made, since a name with a path is not looked up.
  const Case cases[] = {
      {"LONGNA~1.ANS", kOk, "long name art.ans"},
      {"longna~1.ans", kOk, "long name art.ans"},
      {"foo.ans", kOk, "foo.ans"},
      {"FOO.ANS", kOk, "foo.ans"},  // names match without regard to case
      {"MISSING.ANS", kFileNotFound, "MISSING.ANS"},
      {"not 8.3 at all", kFileNotFound, "not 8.3 at all"},
      {"", kFileNotFound, ""},
      {"sub/LONGNA~1.ANS", kOk, "sub/LONGNA~1.ANS"},  // a path is used as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string host;
    EXPECT_EQ(resolve_name(c.name, host), c.result);
    EXPECT_EQ(host, c.host);
  }
  TextReader r;
  // text_open gets the alias alone, and the text shows which file it reached.
  ASSERT_EQ(text_open(r, "LONGNA~1.ANS"), kOk);
  EXPECT_EQ(text_read_setting(r, 100), "the long one");

  EXPECT_TRUE(file_exists("LONGNA~1.ANS"));
  EXPECT_TRUE(file_exists("foo.ans"));
  EXPECT_FALSE(file_exists("ADIR"));
  EXPECT_FALSE(file_exists("MISSING.ANS"));
}
