// The presenter's cost at each colour depth: bytes and time for a full repaint of an ANSI
// art screen, for one changed cell, for a present with nothing changed (what every idle
// wake-up costs), and for a move of the window a smaller terminal shows (one row up or
// down at 80x24, eight columns sideways at 72x25).
// The idle CPU of a whole program is measured by bench/idle_cpu.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "presenter.h"

using namespace console;

namespace {

// A screen like ANSI art: shaded blocks in runs of colour, mostly on black, some text.
Screen art_screen() {
  Screen s;
  screen_set_mode(s, 3);
  uint32_t rng = 12345;
  auto next = [&rng] { return rng = rng * 1103515245u + 12345u, (rng >> 16) & 0x7FFF; };
  const uint8_t glyphs[] = {' ', ' ', ' ', ' ', 0xB0, 0xB1, 0xB2, 0xDB, 0xDB, 0xDC, 0xDF,
                            0xDD, 0xDE, 0xFE, 0xF9, 'a', 'r', 't'};
  uint8_t attr = 0x07;
  for (int i = 0; i < s.cols * s.rows;) {
    int run = 2 + next() % 10;
    uint8_t bg = next() % 4 == 0 ? next() % 8 : 0;
    attr = static_cast<uint8_t>(bg << 4 | next() % 16);
    for (int k = 0; k < run && i < s.cols * s.rows; ++k, ++i) {
      s.video[2 * i] = glyphs[next() % sizeof glyphs];
      s.video[2 * i + 1] = attr;
    }
  }
  s.cursor_start = kCursorHidden;
  return s;
}

ColourDepth depth_of(int64_t n) {
  constexpr ColourDepth kDepths[] = {ColourDepth::truecolor, ColourDepth::c256, ColourDepth::c16,
                                     ColourDepth::c8, ColourDepth::mono};
  return kDepths[n];
}

void BM_FullRepaint(benchmark::State& state) {
  const ColourDepth d = depth_of(state.range(0));
  state.SetLabel(colour_depth_name(d));
  Presenter p(d);
  p.resize(80, 25);
  Screen s = art_screen();
  std::string out;
  size_t bytes = 0;
  for (auto _ : state) {
    p.invalidate();
    out.clear();
    bytes = p.present(s, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaint)->DenseRange(0, 4);

void BM_OneChangedCell(benchmark::State& state) {
  const ColourDepth d = depth_of(state.range(0));
  state.SetLabel(colour_depth_name(d));
  Presenter p(d);
  p.resize(80, 25);
  Screen s = art_screen();
  std::string out;
  p.present(s, 0, out);
  size_t bytes = 0;
  uint8_t* c = cell_at(s, 40, 12);
  int flip = 0;
  for (auto _ : state) {
    c[0] = (flip ^= 1) ? 0xDB : 0xB1;
    c[1] = static_cast<uint8_t>((c[1] & 0x70) | (flip ? 0x0E : 0x0C));
    out.clear();
    bytes = p.present(s, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneChangedCell)->DenseRange(0, 4);

void BM_NothingChanged(benchmark::State& state) {
  Presenter p(ColourDepth::truecolor);
  p.resize(80, 25);
  Screen s = art_screen();
  std::string out;
  p.present(s, 0, out);
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    bytes = p.present(s, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NothingChanged);

// The cursor jumps between two places the window cannot both hold: every present moves it.
void BM_WindowMove(benchmark::State& state) {
  const bool sideways = state.range(0) == 1;
  state.SetLabel(sideways ? "8 columns at 72x25" : "1 row at 80x24");
  Presenter p(ColourDepth::truecolor);
  p.resize(sideways ? 72 : 80, sideways ? 25 : 24);
  Screen s = art_screen();
  std::string out;
  p.present(s, 0, out);
  size_t bytes = 0;
  int flip = 0;
  for (auto _ : state) {
    if (sideways) s.cursor_x = (flip ^= 1) ? 80 : 1;
    else s.cursor_y = (flip ^= 1) ? 25 : 1;
    out.clear();
    bytes = p.present(s, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WindowMove)->Arg(0)->Arg(1);

}  // namespace
