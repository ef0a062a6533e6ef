/*
 * Checks that files are replaced whole or not at all. Most tests call write_text_file, which turns
 * LF into CR LF; the others drive an AtomicFile through create, write and commit, or end it by an
 * abort or by leaving its scope. Until the commit the new bytes must not show under the target
 * name, and afterwards no temporary may remain, which is why many tests compare the folder's full
 * list of names. Links, modes, a folder held open and a read-only folder each get a test, because
 * each changes how or where the final file is put.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dosfs.h"
#include "read_only_folder.h"
#include "temp_dir.h"

using namespace dosfs;

namespace {

// A fresh directory under /tmp for the files written, removed afterwards.
class DosfsWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    root_ = temp_.path();
  }
  std::string path(const std::string& name) const { return root_ + "/" + name; }
  // Reads in binary so that CR LF pairs can be compared exactly. A file that cannot be opened
  // gives "", the same as an empty one.
  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the test directory, temporaries included.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root_))
      out.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Permission bits only, following links; 0 if the file cannot be examined.
  static mode_t mode_of(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
  }
  testing_support::TempDir temp_{"dosfs_write"};
  std::string root_;
};

}  // namespace

TEST_F(DosfsWrite, TextIsStoredWithCrLfAndReplacesTheOldFile) {
  // Longer than the new text, so any remainder of the old file would show up in the comparison.
  std::ofstream(path("config"), std::ios::binary) << "old contents that are longer";
  EXPECT_EQ(write_text_file(path("config"), "C:\\ART\n*.ANS\n5\n\n;x\tz"), kOk);
  EXPECT_EQ(contents(path("config")), "C:\\ART\r\n*.ANS\r\n5\r\n\r\n;x\tz");
  EXPECT_EQ(entries(), std::vector<std::string>{"config"});

  std::string big(10000, 'a');
  // An LF at every seventh byte, 1429 in all, makes the output 11429 bytes and puts line ends at
  // many different offsets of whatever buffer is used.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = '\n';
  std::string expected;
  for (char c : big) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(write_text_file(path("big"), big), kOk);
  EXPECT_EQ(contents(path("big")), expected);
}

TEST_F(DosfsWrite, NewFileTakesTheUmaskAndAReplacedFileKeepsItsMode) {
  // A new file should get 0666 without the bits of 027, which is 0640.
  mode_t old_mask = umask(027);
  EXPECT_EQ(write_text_file(path("new.app"), "x"), kOk);
  EXPECT_EQ(mode_of(path("new.app")), 0640u);
  std::ofstream(path("kept")) << "x";
  // This mode has a read bit for others that the umask would remove, so it survives only if the
  // old file's mode is carried over explicitly.
  ASSERT_EQ(chmod(path("kept").c_str(), 0604), 0);
  EXPECT_EQ(write_text_file(path("kept"), "y"), kOk);
  EXPECT_EQ(mode_of(path("kept")), 0604u);
  // The umask belongs to the whole process and would otherwise affect later tests.
  umask(old_mask);
}

TEST_F(DosfsWrite, FailedWriteLeavesTheOldFileWholeAndNoTemporary) {
  std::ofstream(path("azurmon.app"), std::ios::binary) << "the first applicant";
  // A file size limit makes the write fail part way, as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
  // the write return an error instead.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Results are only collected while the limit is in force and are compared after it is lifted,
  // since it applies to every file this process writes.
  DosError e = write_text_file(path("azurmon.app"), std::string(5000, 'q'));

  AtomicFile f;
  DosError created = atomic_create(f, path("azurmon.app"));
  // 3000 bytes cannot fit under the limit of 1000. The unnamed string lives until the end of the
  // statement, so its data is valid during the call.
  DosError first = atomic_write(f, std::string(3000, 'q').data(), 3000);
  DosError again = atomic_write(f, "z", 1);
  DosError committed = atomic_commit(f);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(e, kDiskWriteError);
  EXPECT_EQ(created, kOk);
  EXPECT_EQ(first, kDiskWriteError);
  EXPECT_EQ(again, kDiskWriteError);      // the failure is kept
  EXPECT_EQ(committed, kDiskWriteError);  // and returned by the commit
  EXPECT_EQ(contents(path("azurmon.app")), "the first applicant");
  // Neither the failed text write nor the failed commit may leave its temporary behind.
  EXPECT_EQ(entries(), std::vector<std::string>{"azurmon.app"});
}

TEST_F(DosfsWrite, AbortRemovesTheTemporary) {
  std::ofstream(path("config"), std::ios::binary) << "old";
  {
    AtomicFile f;
    ASSERT_EQ(atomic_create(f, path("config")), kOk);
    ASSERT_EQ(atomic_write(f, "new", 3), kOk);
    EXPECT_EQ(entries().size(), 2u);  // the temporary is there
    atomic_abort(f);
    // A second abort has nothing left to remove and must do no harm; the commit after it finds no
    // open file.
    atomic_abort(f);
    EXPECT_EQ(atomic_commit(f), kInvalidHandle);
    // The same object can be used again after an abort. This time it is left open, so that its
    // destructor has to clean up.
    ASSERT_EQ(atomic_create(f, path("other")), kOk);
  }  // dropped without a commit: removed as well
  EXPECT_EQ(entries(), std::vector<std::string>{"config"});
  EXPECT_EQ(contents(path("config")), "old");
}

TEST_F(DosfsWrite, NamesThatCannotBeCreated) {
  ASSERT_EQ(mkdir(path("adir").c_str(), 0755), 0);
  struct Case {
    std::string name;
    DosError result;
  };
  // A name that ends in a slash or in "/." means the folder itself and is refused like one. The
  // explicit length 3 keeps the NUL inside the last name, which must be refused and not cut to
  // "x".
  const Case cases[] = {
      {"", kPathNotFound},
      {path("adir"), kAccessDenied},
      {path("adir") + "/", kAccessDenied},
      {root_ + "/.", kAccessDenied},
      {path("nodir/file.app"), kPathNotFound},
      {std::string("x\0y", 3), kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_text_file(c.name, "text"), c.result);
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"adir"});
}

// A file made in a folder held open: it lands in that folder even after the folder's path
// names another one, a link of its name is replaced and its target kept, and names that
// are not one name in the folder are refused.
TEST_F(DosfsWrite, CreateAtWritesInTheFolderItHoldsAndNeverThroughALink) {
  ASSERT_EQ(mkdir(path("held").c_str(), 0755), 0);
  std::ofstream(path("victim"), std::ios::binary) << "keep";
  // The target is relative to the link's own folder, so it still leads to the victim after that
  // folder is renamed.
  ASSERT_EQ(symlink("../victim", path("held/link.png").c_str()), 0);
  ASSERT_EQ(mkdir(path("held/adir").c_str(), 0755), 0);
  // The descriptor stays with the folder itself, not with its path, so after the rename below it
  // refers to "moved".
  int dir = open(path("held").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  ASSERT_EQ(rename(path("held").c_str(), path("moved").c_str()), 0);
  ASSERT_EQ(mkdir(path("held").c_str(), 0755), 0);  // the old path, another folder now
  for (const char* name : {"out.png", "link.png"}) {
    SCOPED_TRACE(name);
    AtomicFile f;
    ASSERT_EQ(atomic_create_at(f, dir, name), kOk);
    ASSERT_EQ(atomic_write(f, "new", 3), kOk);
    ASSERT_EQ(atomic_commit(f), kOk);
    EXPECT_EQ(contents(path("moved/") + name), "new");
  }
  struct Case {
    std::string name;
    DosError result;
  };
  // "adir/x.png" is refused although adir exists, because the name has a slash in it; a lone
  // folder name gives kAccessDenied instead.
  const Case cases[] = {
      {"", kPathNotFound},
      {"adir", kAccessDenied},
      {"adir/x.png", kPathNotFound},
      {"../x.png", kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AtomicFile f;
    EXPECT_EQ(atomic_create_at(f, dir, c.name), c.result);
  }
  {
    // Left without a commit, so neither "dropped.png" nor a temporary may appear in the list
    // below.
    AtomicFile dropped;
    ASSERT_EQ(atomic_create_at(dropped, dir, "dropped.png"), kOk);
  }
  close(dir);
  EXPECT_EQ(contents(path("victim")), "keep");
  struct stat st;
  // lstat looks at the entry itself, so a regular file here means that the link was replaced and
  // not written through.
  ASSERT_EQ(lstat(path("moved/link.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  std::vector<std::string> moved;
  for (const auto& e : std::filesystem::directory_iterator(path("moved")))
    moved.push_back(e.path().filename().string());
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved, (std::vector<std::string>{"adir", "link.png", "out.png"}));
  // The new folder at the old path must have received nothing.
  EXPECT_TRUE(std::filesystem::is_empty(path("held")));
}

TEST_F(DosfsWrite, SymlinkStaysALinkAndItsFileIsReplaced) {
  ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
  std::ofstream(path("real/config")) << "old";
  ASSERT_EQ(symlink("real/config", path("config").c_str()), 0);
  // Here the link is followed, unlike in the atomic_create_at test: the file it leads to gets the
  // new text and the link remains.
  EXPECT_EQ(write_text_file(path("config"), "new\n"), kOk);
  struct stat st;
  ASSERT_EQ(lstat(path("config").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(contents(path("real/config")), "new\r\n");
}

// A folder that takes no temporary file: a writable file in it is rewritten in place (the
// same file, truncated and written at commit, an abort leaving it as it was); a new file
// still cannot be made there.
TEST_F(DosfsWrite, ReadOnlyFolderRewritesAWritableFileInPlace) {
  std::ofstream(path("config"), std::ios::binary) << "old contents, longer than the new";
  struct stat before;
  ASSERT_EQ(stat(path("config").c_str(), &before), 0);
  // The lambda reports by return code, and 10 to 13 tell which step failed. It uses bare names, so
  // it relies on running inside the folder.
  int status = testing_support::run_in_read_only_folder(root_, {"config"}, [] {
    AtomicFile aborted;
    if (atomic_create(aborted, "config") != kOk) return 10;
    atomic_write(aborted, "lost", 4);
    atomic_abort(aborted);
    std::ifstream in("config", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The aborted write must have left the file untouched, which holds only if nothing is
    // truncated or stored before the commit.
    if (kept != "old contents, longer than the new") return 11;
    if (write_text_file("config", "new\n") != kOk) return 12;
    if (write_text_file("fresh.app", "new") != kAccessDenied) return 13;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents(path("config")), "new\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"config"});
  struct stat after;
  ASSERT_EQ(stat(path("config").c_str(), &after), 0);
  // Replacing by rename would bring a new inode, so an equal number shows that the existing file
  // was rewritten.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten";
}

TEST_F(DosfsWrite, ReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
  std::ofstream(path("config"), std::ios::binary) << "old";
  // The folder stays writable, so a rename over the file would be allowed; the refusal has to come
  // from the file's own mode.
  ASSERT_EQ(chmod(path("config").c_str(), 0444), 0);
  EXPECT_EQ(write_text_file(path("config"), "new"), kAccessDenied);
  EXPECT_EQ(contents(path("config")), "old");
}

namespace {

TEST(AtomicFileLinks, ReplacePolicyReplacesTheLinkAndLeavesItsTargetAlone) {
  testing_support::TempDir temp("am-links");
  const std::string& dir = temp.path();
  std::string victim = dir + "/victim";
  std::string link = dir + "/Al.app";
  FILE* v = fopen(victim.c_str(), "w");
  fputs("keep", v);
  fclose(v);
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  dosfs::AtomicFile f;
  // The policy is passed explicitly, so the file takes the place of the link and the link's target
  // is never opened for writing.
  ASSERT_EQ(dosfs::atomic_create(f, link, dosfs::LinkPolicy::replace), dosfs::kOk);
  ASSERT_EQ(dosfs::atomic_write(f, "new", 3), dosfs::kOk);
  ASSERT_EQ(dosfs::atomic_commit(f), dosfs::kOk);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Zeroed and larger than the four expected characters, so longer contents in the victim would
  // show as a difference.
  char buf[16] = {};
  FILE* r = fopen(victim.c_str(), "r");
  ASSERT_NE(fgets(buf, sizeof buf, r), nullptr);
  fclose(r);
  EXPECT_STREQ(buf, "keep");
}

}  // namespace
