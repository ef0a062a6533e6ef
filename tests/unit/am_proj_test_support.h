// Helpers for the am-proj tests: a fresh current directory with screen files in it, key
// scripts of typed lines, and standard output caught in a file.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_backend.h"
#include "temp_dir.h"

namespace am_proj_test {

namespace fs = std::filesystem;

// The seven screen files as the program ships them.
inline const std::vector<std::string>& screen_files() {
  static const std::vector<std::string> names = {"am-main.ans", "am-dist.ans", "am-art.ans",
                                                 "am-cour.ans", "am-music.ans", "am-cred.ans",
                                                 "am-quit.ans"};
  return names;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test runs in a directory of its own, made current, holding the shipped screen files.
class AmProjDir : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path();
    for (const std::string& name : screen_files())
      fs::copy_file(fs::path(AM_SOURCE_DIR) / "am-proj" / name, dir_ / name);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(saved_);
  }

  // The names of the files in the directory that are not screen files, sorted.
  std::vector<std::string> other_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      bool screen = false;
      for (const std::string& s : screen_files()) screen = screen || s == name;
      if (!screen) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  testing_support::TempDir temp_{"am-proj-test"};
  fs::path saved_, dir_;
};

// Lines typed one after another, each ended with Enter.
inline console::KeyScript typed(const std::vector<std::string>& lines) {
  console::KeyScript script;
  for (const std::string& line : lines) script.text(line + "\n");
  return script;
}

// Sends standard output (fd 1) to `path` from here on; for a death test's child.
inline void stdout_to(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(99);
  close(fd);
}

}  // namespace am_proj_test
