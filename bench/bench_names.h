// The names of the benchmarks' 100,000-entry folders and packs: 5,000 of them match
// *.ANS, half of those under long names listed by aliases.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_names {

constexpr int kValidArt = 2500;     // ART00001.ANS ...
constexpr int kLongArt = 2500;      // "long name art 00001.ans": listed under aliases
constexpr int kValidOther = 75000;  // F0000001.TXT ...
constexpr int kLongOther = 20000;   // "a text file with a long name 00001.txt"
constexpr int kNames = kValidArt + kLongArt + kValidOther + kLongOther;
constexpr int kMatching = kValidArt + kLongArt;

// Calls `add` with every name in order: the kinds interleaved so the matches are spread
// over the whole set, the last match among the last names.
template <typename Add>
void for_each_name(Add add) {
  char name[64];
  for (int i = 1; i <= kValidOther; ++i) {
    snprintf(name, sizeof name, "F%07d.TXT", i), add(name);
    if (i % 30 == 0 && i / 30 <= kValidArt) snprintf(name, sizeof name, "ART%05d.ANS", i / 30), add(name);
    if (i % 30 == 15 && i / 30 < kLongArt)
      snprintf(name, sizeof name, "long name art %05d.ans", i / 30 + 1), add(name);
    // kLongOther spread evenly over the kValidOther names.
    const int long_other = static_cast<int>(static_cast<long>(i) * kLongOther / kValidOther);
    if (long_other > static_cast<int>(static_cast<long>(i - 1) * kLongOther / kValidOther))
      snprintf(name, sizeof name, "a text file with a long name %05d.txt", long_other), add(name);
  }
}

// A folder in /tmp holding an empty file of every name, made once (`tag` names it) and
// removed with the object; `path` is empty when it could not be made.
struct NameFolder {
  std::string path;
  explicit NameFolder(const char* tag) {
    std::string tmpl = std::string("/tmp/") + tag + ".XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return;
    path = tmpl;
    for_each_name([&](const char* name) {
      int fd = open((path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) close(fd);
    });
  }
  ~NameFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  NameFolder(const NameFolder&) = delete;
  NameFolder& operator=(const NameFolder&) = delete;
};

}  // namespace bench_names
