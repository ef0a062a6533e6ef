// A folder nested many levels below a root, each level a long name, so that its whole path
// is longer than any call that takes a path accepts (PATH_MAX). It is made, written and
// removed through descriptors only (mkdirat, openat, unlinkat), as a path-based removal
// would fail on it. Failures fail the test.
#pragma once

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

class DeepFolder {
 public:
  DeepFolder(const std::string& root, int depth, size_t width) : level_(width, 'd'), path_(root) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      ADD_FAILURE() << "cannot open " << root << ": " << std::strerror(errno);
      return;
    }
    fds_.push_back(fd);
    for (int i = 0; i < depth; ++i) {
      if (mkdirat(fds_.back(), level_.c_str(), 0755) != 0 ||
          (fd = openat(fds_.back(), level_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
        ADD_FAILURE() << "cannot make level " << i << ": " << std::strerror(errno);
        return;
      }
      fds_.push_back(fd);
      path_ += "/" + level_;
    }
  }
  // Removes every level with all that is in it, the deepest first.
  ~DeepFolder() {
    if (fds_.empty()) return;
    for (size_t i = 1; i < fds_.size(); ++i) close(fds_[i]);
    if (fds_.size() > 1) remove_tree_at(fds_[0], level_);
    close(fds_[0]);
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // The deepest folder, open.
  int fd() const { return fds_.empty() ? -1 : fds_.back(); }
  // Its whole path, too long to be used as one.
  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` in the deepest folder.
  void write(const std::string& name, const std::string& bytes) const {
    int f = openat(fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(f, 0) << "cannot write " << name;
    EXPECT_EQ(::write(f, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(f);
  }
  // The bytes of `name` in the deepest folder ("" when it cannot be read).
  std::string read(const std::string& name) const {
    std::string out;
    int f = openat(fd(), name.c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0) return out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(f);
    return out;
  }

 private:
  // Removes `name` in the folder `parent`: a folder with everything in it, or a file.
  static void remove_tree_at(int parent, const std::string& name) {
    struct stat st;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      DIR* d = fd < 0 ? nullptr : fdopendir(fd);
      std::vector<std::string> names;
      while (dirent* e = d ? readdir(d) : nullptr)
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          names.push_back(e->d_name);
      for (const std::string& n : names) remove_tree_at(dirfd(d), n);
      if (d) closedir(d);
      if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        ADD_FAILURE() << "cannot remove a level: " << std::strerror(errno);
      return;
    }
    if (unlinkat(parent, name.c_str(), 0) != 0)
      ADD_FAILURE() << "cannot remove " << name << ": " << std::strerror(errno);
  }

  std::string level_;
  std::string path_;
  std::vector<int> fds_;  // the root, then each level down to the deepest
};

}  // namespace testing_support
