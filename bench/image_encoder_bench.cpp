// The terminal image encoders' cost: bytes for one changed cell (9x16 at scale 1, 18x32 at
// scale 2) and for whole screens of real art (median and 90th percentile), per protocol
// and per form of the kitty data, and the CPU an encoder spends on a whole screen.
// The screens are the pieces of a folder of ANSI art as the viewer's renderer leaves
// them, drawn through the raster at font width 9: AM_CORPUS, by default the team's corpus
// in /work/shared/corpus. Without one the benchmarks say so and are skipped.
//
// The window is the picture itself in cells of 10x20 pixels (scale 2: 20x40), so its last
// line is picture too: the sixel figures include what the last line costs (the line
// again after the scroll it makes is undone, and the top line redrawn).
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "headless.h"
#include "image_encoder.h"
#include "kitty_encoder.h"
#include "raster.h"
#include "renderer_hooks.h"
#include "sixel_encoder.h"
#include "viewer.h"

using namespace console;

namespace {

constexpr int kTermCellW = 10, kTermCellH = 20;  // at scale 1

// A screen's picture at one scale.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> px;
};

const RasterFonts* fonts() {
  static RasterFonts f;
  static int ok = -1;
  if (ok < 0) {
    std::string error;
    ok = raster_fonts_load(f, "", error) ? 1 : 0;
  }
  return ok ? &f : nullptr;
}

Picture picture_of(const Screen& s, int scale) {
  RasterStyle style;
  style.scale = scale;
  const Raster r = raster_begin(*fonts(), raster_screen_of(s), style);
  Picture p;
  p.width = r.width, p.height = r.height;
  p.px.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  for (int y = 0; y < r.height; ++y) raster_row(r, y, p.px.data() + static_cast<size_t>(y) * r.width);
  return p;
}

Screen g_drawn;
void keep_drawn(const Screen& s) { g_drawn = s; }

// The screens the corpus's pieces leave, read once.
const std::vector<Screen>& corpus_screens() {
  static std::vector<Screen> screens;
  static bool read = false;
  if (read) return screens;
  read = true;
  const char* env = std::getenv("AM_CORPUS");
  const std::string dir = env ? env : "/work/shared/corpus";
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && (name.substr(name.size() - 4) == ".ans" || name.substr(name.size() - 4) == ".ANS"))
        files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    console_open_headless();
    amview::render_hooks.drawn = keep_drawn;
    amview::render_file(f, 0, amview::kViewMode, f);
    amview::render_hooks = amview::RenderHooks{};
    screens.push_back(g_drawn);
  }
  return screens;
}

enum Form { kKittyPng, kKittyRgbZlib, kKittySmaller, kSixel };
const char* const kFormNames[] = {"kitty PNG", "kitty RGB+zlib", "kitty smaller (the default)",
                                  "sixel"};

std::unique_ptr<ImageEncoder> encoder_of(int form) {
  if (form == kSixel) return make_sixel_encoder();
  const KittyData data[] = {KittyData::png, KittyData::rgb_zlib, KittyData::smaller};
  return make_kitty_encoder(data[form]);
}

// The bytes that draw the whole picture in a fresh window.
size_t full_screen_bytes(ImageEncoder& e, const Picture& p, int scale, std::string& out) {
  out.clear();
  e.start(kTermCellW * scale, kTermCellH * scale, p.width, p.height);
  e.draw(ImagePatch{0, 0, p.width, p.height, p.px.data(), p.width}, out);
  return out.size();
}

bool have_art(benchmark::State& state) {
  if (!fonts()) {
    state.SkipWithError("no font (install fonts-pc or console-data)");
  } else if (corpus_screens().empty()) {
    state.SkipWithError("no art: set AM_CORPUS to a folder of ANSI art");
  } else {
    return true;
  }
  for (auto _ : state) {
  }
  return false;
}

// args: form, scale. Bytes of every corpus screen drawn whole; its median and 90th
// percentile, printed and as counters.
void BM_FullScreenBytes(benchmark::State& state) {
  if (!have_art(state)) return;
  const int form = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  std::vector<size_t> sizes;
  std::string out;
  for (auto _ : state) {
    sizes.clear();
    auto e = encoder_of(form);
    for (const Screen& s : corpus_screens()) sizes.push_back(full_screen_bytes(*e, picture_of(s, scale), scale, out));
  }
  std::sort(sizes.begin(), sizes.end());
  const size_t n = sizes.size();
  std::printf("%s, scale %d: full screen bytes over %zu screens: median %zu, 90th percentile %zu, largest %zu\n",
              kFormNames[form], scale, n, sizes[n / 2], sizes[n * 9 / 10], sizes[n - 1]);
  state.counters["median"] = static_cast<double>(sizes[n / 2]);
  state.counters["p90"] = static_cast<double>(sizes[n * 9 / 10]);
}
BENCHMARK(BM_FullScreenBytes)
    ->ArgNames({"form", "scale"})
    ->ArgsProduct({{kKittyPng, kKittyRgbZlib, kSixel}, {1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// args: form, scale. CPU of an encoder for one whole screen (the raster's own cost is
// bench/raster_bench.cpp's), over the corpus's screens in turn.
void BM_FullScreenEncode(benchmark::State& state) {
  if (!have_art(state)) return;
  const int form = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  std::vector<Picture> pictures;
  for (const Screen& s : corpus_screens()) pictures.push_back(picture_of(s, scale));
  auto e = encoder_of(form);
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(full_screen_bytes(*e, pictures[i], scale, out));
    i = (i + 1) % pictures.size();
  }
  state.counters["screens/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullScreenEncode)
    ->ArgNames({"form", "scale"})
    ->ArgsProduct({{kKittyPng, kKittyRgbZlib, kSixel}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// args: form, scale, line (0: a cell in the middle of the screen, 1: on its last line).
// Bytes to draw one changed DOS cell, after the whole screen, over the corpus's screens
// (the cell's pixels from the next screen): the median.
void BM_OneCellBytes(benchmark::State& state) {
  if (!have_art(state)) return;
  const int form = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  const bool last_line = state.range(2) != 0;
  const auto& screens = corpus_screens();
  std::vector<size_t> sizes;
  std::string out;
  for (auto _ : state) {
    sizes.clear();
    auto e = encoder_of(form);
    for (size_t i = 0; i < screens.size(); ++i) {
      Picture p = picture_of(screens[i], scale);
      full_screen_bytes(*e, p, scale, out);
      const Picture next = picture_of(screens[(i + 1) % screens.size()], scale);
      int w = 9 * scale, h = 16 * scale, x = 40 * w, y = (last_line ? 24 : 12) * h;
      e->align(x, y, w, h);
      for (int r = y; r < y + h; ++r)
        std::copy_n(next.px.begin() + r * p.width + x, w, p.px.begin() + r * p.width + x);
      out.clear();
      e->draw(ImagePatch{x, y, w, h, p.px.data() + y * p.width + x, p.width}, out);
      sizes.push_back(out.size());
    }
  }
  std::sort(sizes.begin(), sizes.end());
  const size_t n = sizes.size();
  std::printf("%s, scale %d: one changed cell%s: median %zu bytes, 90th percentile %zu\n",
              kFormNames[form], scale, last_line ? " on the last line" : "", sizes[n / 2], sizes[n * 9 / 10]);
  state.counters["median"] = static_cast<double>(sizes[n / 2]);
  state.counters["p90"] = static_cast<double>(sizes[n * 9 / 10]);
}
BENCHMARK(BM_OneCellBytes)
    ->ArgNames({"form", "scale", "last"})
    ->ArgsProduct({{kKittyPng, kKittyRgbZlib, kKittySmaller, kSixel}, {1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
