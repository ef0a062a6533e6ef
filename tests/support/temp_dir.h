// A fresh folder under /tmp for one test, removed with everything in it when the helper
// goes out of scope: through std::filesystem, never a shell, and also when the test left
// a folder in it without write or search permission. A folder that cannot be made or
// removed fails the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace testing_support {

class TempDir {
 public:
  // `prefix` names the folder (/tmp/PREFIX-XXXXXX), so a leftover shows whose it was.
  explicit TempDir(const std::string& prefix = "am-test") {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a folder " << pattern << ": " << std::strerror(errno);
      return;
    }
    path_ = pattern;
  }
  ~TempDir() {
    if (path_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
    if (ec) ADD_FAILURE() << "cannot remove " << path_ << ": " << ec.message();
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` in the folder.
  std::string at(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` to `name` in the folder and gives its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = at(name);
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    EXPECT_TRUE(out.good()) << "cannot write " << p;
    return p;
  }
  // The bytes of `name` in the folder ("" when it cannot be read).
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
};

}  // namespace testing_support
