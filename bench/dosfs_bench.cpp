// Directory scan at scale: 100,000 files, 5,000 of them matching *.ANS, a quarter of the
// files under long names that need aliases.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_names.h"
#include "dosfs.h"

namespace {

using bench_names::kMatching;

// The generated directory, made once and removed at exit.
const std::string& bench_directory() {
  static bench_names::NameFolder d("dosfs_bench");
  return d.path;
}

// One whole scan_files-style pass: find_first and find_next to the end.
void BM_ScanMask(benchmark::State& state) {
  const std::string& dir = bench_directory();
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
  state.counters["files"] = bench_names::kNames;
  state.counters["matches"] = found;
}
BENCHMARK(BM_ScanMask)->Unit(benchmark::kMillisecond);

// Opening by a name that is neither on disk nor listed: the worst case of resolve_name,
// a whole scan of the directory with every alias computed.
void BM_ResolveMissingName(benchmark::State& state) {
  const std::string& dir = bench_directory();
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
