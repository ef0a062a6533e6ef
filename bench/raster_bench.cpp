// The raster's CPU for one full screen: every pixel row of an ANSI-art-like 80x25 screen
// (and of the 40-column and 50-row modes), 9 and 8 pixels a cell, at scale 1 and 2. A
// terminal image of the screen costs this for every frame it draws.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_screens.h"
#include "raster.h"

using namespace console;

namespace {

using bench_screens::art_screen;
using bench_screens::fonts;

// args: mode, font width, scale.
void BM_RasterFullScreen(benchmark::State& state) {
  if (!fonts()) {
    state.SkipWithError("no font (install fonts-pc or console-data)");
    return;
  }
  const Screen s = art_screen(static_cast<int>(state.range(0)));
  RasterStyle style;
  style.font_width = static_cast<int>(state.range(1));
  style.scale = static_cast<int>(state.range(2));
  style.blink_shown = false;
  const Raster r = raster_begin(*fonts(), raster_screen_of(s), style);
  std::vector<uint8_t> row(static_cast<size_t>(r.width));
  for (auto _ : state) {
    for (int y = 0; y < r.height; ++y) raster_row(r, y, row.data());
    benchmark::DoNotOptimize(row.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(r.width) * r.height;
  state.counters["screens/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RasterFullScreen)
    ->ArgNames({"mode", "width", "scale"})
    ->Args({3, 9, 1})
    ->Args({3, 8, 1})
    ->Args({1, 9, 1})
    ->Args({256, 9, 1})
    ->Args({3, 9, 2});

// Loading the fonts (three TrueType fonts rasterized by FreeType, or the PSF fallback):
// what a program pays once at start.
void BM_RasterFontsLoad(benchmark::State& state) {
  static RasterFonts f;
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(raster_fonts_load(f, "", error));
  }
}
BENCHMARK(BM_RasterFontsLoad)->Unit(benchmark::kMillisecond);

}  // namespace
