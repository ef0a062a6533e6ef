// The browser's costs: scan_files on a directory of 100,000 files of which 5,000 match
// *.ANS (time, and the most heap the scan holds at once beside the FileList block), and
// the bytes the presenter sends to the terminal for one bar move.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "backend.h"
#include "bench_names.h"
#include "dosfs.h"
#include "heap_gauge.h"
#include "headless_backend.h"
#include "presenter.h"
#include "viewer.h"

namespace {

using bench_names::kMatching;
constexpr int kFiles = bench_names::kNames;

// The generated directory, made once and removed at exit.
const std::string& bench_directory() {
  static bench_names::NameFolder d("browser_bench");
  return d.path;
}

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The whole scan as the browse/view loop runs it: background, find, fill the block.
void BM_ScanFiles(benchmark::State& state) {
  const std::string& dir = bench_directory();
  std::string saved;
  dosfs::get_current_directory(saved);
  if (dosfs::change_directory(dir) != dosfs::kOk) {
    state.SkipWithError("no bench directory");
    return;
  }
  console::console_open_headless();
  std::vector<uint8_t> list(amview::kFileListBytes);
  int16_t count = 0;
  size_t most_held = 0;
  for (auto _ : state) {
    const size_t before = heap_gauge::live_bytes();
    heap_gauge::reset_peak();
    amview::scan_files("*.ANS", list.data(), count);
    most_held = std::max(most_held, heap_gauge::peak_bytes() - before);
    benchmark::DoNotOptimize(list.data());
  }
  dosfs::change_directory(saved);
  if (count != kMatching) state.SkipWithError("wrong number of matches");
  state.counters["files"] = kFiles;
  state.counters["matches"] = count;
  state.counters["heap_peak_bytes"] = static_cast<double>(most_held);
  state.counters["process_peak_rss_kib"] = static_cast<double>(peak_rss_kib());
}
BENCHMARK(BM_ScanFiles)->Unit(benchmark::kMillisecond);

// The browser screens before and after one Down, as browse leaves them.
void bar_move_screens(console::Screen& before, console::Screen& after) {
  static std::vector<uint8_t> list(amview::kFileListBytes);
  for (int i = 1; i <= 140; ++i) {
    uint8_t* e = list.data() + (i - 1) * amview::kEntryBytes;
    e[0] = static_cast<uint8_t>(snprintf(reinterpret_cast<char*>(e + 1), 13, "ART%05d.ANS", i));
  }
  console::KeyScript script;
  script.at(10).probe([&before](const console::Screen& s) { before = s; });
  script.at(20).ext(console::scan::kDown);
  script.at(30).probe([&after](const console::Screen& s) { after = s; });
  script.at(40).key(13);
  console::console_open_headless(script);
  amview::draw_browser_background();
  int16_t selection = 7;
  amview::browse(selection, list.data(), 140);
}

// Bytes to the terminal for one bar move: the browser page presented, then the page after
// Down. Arg: 0 truecolor, 1 256 colours, 2 16 colours.
void BM_BarMoveBytes(benchmark::State& state) {
  const console::ColourDepth depth = state.range(0) == 0   ? console::ColourDepth::truecolor
                                     : state.range(0) == 1 ? console::ColourDepth::c256
                                                           : console::ColourDepth::c16;
  state.SetLabel(console::colour_depth_name(depth));
  console::Screen before, after;
  bar_move_screens(before, after);
  std::string out;
  size_t bytes = 0;
  for (auto _ : state) {
    console::Presenter p(depth);
    p.resize(80, 25);
    out.clear();
    p.present(before, 0, out);
    out.clear();
    bytes = p.present(after, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_bar_move"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BarMoveBytes)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
