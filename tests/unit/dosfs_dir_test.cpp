#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dosfs.h"
#include "temp_dir.h"

using namespace dosfs;

namespace {

// A fresh directory under /tmp; the current directory is put back and the tree removed.
class DosfsDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    char* real = realpath(temp_.path().c_str(), nullptr);
    root_ = real;
    std::free(real);
    ASSERT_EQ(get_current_directory(saved_), kOk);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(saved_.c_str()), 0);
  }
  testing_support::TempDir temp_{"dosfs_dir"};
  std::string root_, saved_;
};

struct ChangeCase {
  const char* dir;  // relative to the test directory
  DosError result;
  const char* current_after;  // relative to the test directory
};

}  // namespace

TEST_F(DosfsDir, ChangeDirectoryCases) {
  ASSERT_EQ(mkdir((root_ + "/ART").c_str(), 0755), 0);
  std::ofstream(root_ + "/plain.txt") << "x";
  const ChangeCase cases[] = {
      {"", kOk, ""},
      {"C:", kInvalidDrive, ""},
      {"C:\\ART", kInvalidDrive, ""},
      {"z:ART", kInvalidDrive, ""},
      {"missing", kPathNotFound, ""},
      {"missing/deeper", kPathNotFound, ""},
      {"plain.txt", kPathNotFound, ""},
      {"ART", kOk, "/ART"},
      {"..", kOk, ""},
  };
  ASSERT_EQ(chdir(root_.c_str()), 0);
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(change_directory(c.dir), c.result);
    std::string now;
    ASSERT_EQ(get_current_directory(now), kOk);
    EXPECT_EQ(now, root_ + c.current_after);
  }
  EXPECT_EQ(change_directory(std::string("ART\0junk", 8)), kPathNotFound);
}

TEST_F(DosfsDir, ChangeIntoDirectoryWithoutPermissionIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may enter any directory";
  std::string locked = root_ + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
  EXPECT_EQ(change_directory(locked), kAccessDenied);
  chmod(locked.c_str(), 0755);
}

TEST_F(DosfsDir, CurrentDirectoryLongerThanPathMaxComesBackWhole) {
  // Built one level at a time with relative names, since the whole path is too long for
  // any single call that takes a path.
  const std::string level(200, 'd');
  ASSERT_EQ(chdir(root_.c_str()), 0);
  std::string expected = root_;
  while (expected.size() <= PATH_MAX + 500) {
    ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(chdir(level.c_str()), 0);
    expected += "/" + level;
  }
  std::string now;
  EXPECT_EQ(get_current_directory(now), kOk);
  EXPECT_EQ(now, expected);
  // Remove the levels from the bottom up, again by relative names.
  while (expected.size() > root_.size()) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(level.c_str()), 0);
    expected.resize(expected.size() - level.size() - 1);
  }
}
