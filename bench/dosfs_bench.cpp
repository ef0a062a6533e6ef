// Directory scan at scale: 100,000 files, 5,000 of them matching *.ANS, a quarter of the
// files under long names that need aliases.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "dosfs.h"

namespace {

constexpr int kValidArt = 2500;    // ART00001.ANS ...
constexpr int kLongArt = 2500;     // "long name art 00001.ans" ...
constexpr int kValidOther = 75000; // F0000001.TXT ...
constexpr int kLongOther = 20000;  // "a text file with a long name 00001.txt" ...
constexpr int kMatching = kValidArt + kLongArt;

// The generated directory, made once and removed at exit.
struct BenchDirectory {
  std::string path;
  BenchDirectory() {
    char tmpl[] = "/tmp/dosfs_bench.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    path = tmpl;
    char name[64];
    auto touch = [&](const char* n) {
      int fd = open((path + "/" + n).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) close(fd);
    };
    for (int i = 1; i <= kValidArt; ++i) snprintf(name, sizeof name, "ART%05d.ANS", i), touch(name);
    for (int i = 1; i <= kLongArt; ++i) snprintf(name, sizeof name, "long name art %05d.ans", i), touch(name);
    for (int i = 1; i <= kValidOther; ++i) snprintf(name, sizeof name, "F%07d.TXT", i), touch(name);
    for (int i = 1; i <= kLongOther; ++i)
      snprintf(name, sizeof name, "a text file with a long name %05d.txt", i), touch(name);
  }
  ~BenchDirectory() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

BenchDirectory& bench_directory() {
  static BenchDirectory d;
  return d;
}

// One whole scan_files-style pass: find_first and find_next to the end.
void BM_ScanMask(benchmark::State& state) {
  const std::string& dir = bench_directory().path;
  int found = 0;
  for (auto _ : state) {
    dosfs::DirSearch s;
    dosfs::FoundName f;
    found = 0;
    for (dosfs::DosError r = dosfs::find_first_in(dir, "*.ANS", s, f); r == dosfs::kOk;
         r = dosfs::find_next(s, f))
      ++found;
    benchmark::DoNotOptimize(found);
  }
  if (found != kMatching) state.SkipWithError("wrong number of matches");
  state.counters["files"] = kValidArt + kLongArt + kValidOther + kLongOther;
  state.counters["matches"] = found;
}
BENCHMARK(BM_ScanMask)->Unit(benchmark::kMillisecond);

// Opening by a name that is neither on disk nor listed: the worst case of resolve_name,
// a whole scan of the directory with every alias computed.
void BM_ResolveMissingName(benchmark::State& state) {
  const std::string& dir = bench_directory().path;
  std::string saved;
  dosfs::get_current_directory(saved);
  dosfs::change_directory(dir);
  std::string host;
  for (auto _ : state) {
    if (dosfs::resolve_name("NOSUCH~1.ANS", host) != dosfs::kFileNotFound)
      state.SkipWithError("unexpected result");
    benchmark::DoNotOptimize(host);
  }
  dosfs::change_directory(saved);
}
BENCHMARK(BM_ResolveMissingName)->Unit(benchmark::kMillisecond);

}  // namespace
