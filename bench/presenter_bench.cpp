// The presenter's cost at each colour depth: bytes and time for a full repaint of an ANSI
// art screen (in an 80x25 terminal and centred in a larger one), for one changed cell, for
// a present with nothing changed (what every idle wake-up costs), for a move of the window
// a smaller terminal shows (one row up or down at 80x24, eight columns sideways at 72x25),
// and the bytes of each scrolled row when real art taller than the screen is drawn at
// speed 1.
// The idle CPU of a whole program is measured by bench/idle_cpu.sh.
//
// The scrolled-row figures need a folder of ANSI art, read where it is: AM_CORPUS, by
// default the team's corpus in /work/shared/corpus. Without one that benchmark says so
// and is skipped.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "headless_backend.h"
#include "presenter.h"
#include "renderer_hooks.h"
#include "viewer.h"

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

// The same screen centred in a 300x100 terminal, the black around it included.
void BM_FullRepaintCentred(benchmark::State& state) {
  Presenter p(ColourDepth::truecolor);
  p.resize(300, 100);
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
BENCHMARK(BM_FullRepaintCentred);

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

// The bytes that draw row `y` of `s` alone over cells the terminal does not know: a full
// repaint of a screen of that row only, shared among its rows.
size_t row_alone_bytes(const Screen& s, int y) {
  Screen alike = s;
  for (int r = 1; r <= s.rows; ++r) std::copy_n(cell_at(s, 1, y), 2 * s.cols, cell_at(alike, 1, r));
  alike.cursor_start = kCursorHidden;
  Presenter p(ColourDepth::truecolor, false);
  p.resize(s.cols, s.rows);
  std::string out;
  return p.present(alike, 0, out) / static_cast<size_t>(s.rows);
}

// What each scrolled row cost: the bytes of the present that moved the lines, and the
// bytes of the same present were the move free: the new rows alone and what else changed.
struct ScrolledRows {
  std::vector<double> ratios;
  uint64_t sent = 0, alone = 0, total = 0;
};
ScrolledRows* g_rows = nullptr;
bool g_drawing = false;  // between the first character and the end of the file

void note_drawn(const Screen&) { g_drawing = false; }

// The headless backend with a terminal's presenter behind it, flushed at every present as
// the viewer's terminal is at speed 1 (a character, then a delay).
class PresentingBackend : public Backend {
 public:
  explicit PresentingBackend(Backend* inner) : inner_(inner) { presenter_.resize(80, 25); }
  int64_t now_us() override { return inner_->now_us(); }
  // No key while the file is drawn; once it is, a Space for the marquee's key wait.
  void poll_keys(std::vector<TimedKey>& out) override {
    inner_->poll_keys(out);
    if (!g_drawing && !key_given_) out.push_back({KeyEvent{' ', 0x39}, now_us()}), key_given_ = true;
  }
  void wait_keys(int64_t deadline_us, std::vector<TimedKey>& out) override {
    if (!g_drawing && !key_given_) return poll_keys(out);
    inner_->wait_keys(deadline_us, out);
  }
  bool input_ended() override { return inner_->input_ended(); }
  bool stdout_is_screen() override { return inner_->stdout_is_screen(); }
  void restore() override { inner_->restore(); }
  void present(const Screen& s, bool waiting) override {
    inner_->present(s, waiting);
    const uint32_t scrolled = s.scrolls - shown_.scrolls;
    const int k = static_cast<int>(std::min<uint32_t>(scrolled, static_cast<uint32_t>(s.rows)));
    // What this present would cost if the terminal's lines moved for nothing: the other
    // cells that changed (the screen with its rows put back where they were, on a copy of
    // the presenter), and the new rows alone.
    size_t ideal = 0;
    if (g_drawing && k > 0 && k < s.rows && s.cols == shown_.cols && s.rows == shown_.rows) {
      Screen unscrolled = s;
      const size_t row_bytes = static_cast<size_t>(s.cols) * 2;
      std::copy_n(shown_.video, row_bytes * static_cast<size_t>(k), unscrolled.video);
      std::copy_n(s.video, row_bytes * static_cast<size_t>(s.rows - k), cell_at(unscrolled, 1, k + 1));
      unscrolled.scrolls = shown_.scrolls;
      unscrolled.cursor_y = std::max(1, s.cursor_y - k);
      Presenter copy = presenter_;
      std::string scratch;
      ideal = copy.present(unscrolled, 0, scratch);
      for (int y = s.rows - k + 1; y <= s.rows; ++y) ideal += row_alone_bytes(s, y);
    }
    out_.clear();
    const size_t n = presenter_.present(s, 0, out_);
    shown_ = s;
    if (!g_drawing) return;
    g_rows->total += n;
    if (ideal == 0) return;
    g_rows->ratios.push_back(static_cast<double>(n) / static_cast<double>(ideal));
    g_rows->sent += n;
    g_rows->alone += ideal;
  }

 private:
  std::unique_ptr<Backend> inner_;
  Presenter presenter_{ColourDepth::truecolor, false};
  std::string out_;
  Screen shown_;  // the screen last presented
  bool key_given_ = false;
};

std::vector<std::string> corpus_files(const char* dir) {
  std::vector<std::string> files;
  DIR* d = opendir(dir);
  if (!d) return files;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') files.push_back(std::string(dir) + "/" + e->d_name);
  closedir(d);
  std::sort(files.begin(), files.end());
  return files;
}

// Every piece of the corpus drawn by the viewer's renderer at speed 1 in an 80x25
// terminal; each present that follows a scroll of the screen is one scrolled row (or
// more). Pieces that never scroll (25 rows or fewer) add nothing.
void BM_ScrolledRowBytes(benchmark::State& state) {
  const char* dir = std::getenv("AM_CORPUS");
  std::vector<std::string> files = corpus_files(dir ? dir : "/work/shared/corpus");
  if (files.empty()) {
    state.SkipWithError("no art: set AM_CORPUS to a folder of ANSI art");
    for (auto _ : state) {
    }
    return;
  }
  ScrolledRows rows;
  int pieces = 0;
  for (auto _ : state) {
    rows = ScrolledRows{};
    pieces = 0;
    g_rows = &rows;
    for (const std::string& f : files) {
      const size_t before = rows.ratios.size();
      console_open_with(new PresentingBackend(make_script_backend(KeyScript{})));
      amview::render_hooks.drawn = note_drawn;
      g_drawing = true;
      amview::render_file(f, 1, amview::kViewMode, f);
      g_drawing = false;
      amview::render_hooks = amview::RenderHooks{};
      if (rows.ratios.size() > before) ++pieces;
    }
  }
  std::vector<double> r = rows.ratios;
  std::sort(r.begin(), r.end());
  const size_t n = r.size();
  if (n == 0) return;
  std::printf("scrolled rows: %zu in %d pieces; bytes per scrolled row %.0f, the new row alone %.0f\n"
              "sent / new row alone (and the other cells of its present): median %.2f, 90th percentile %.2f, largest %.2f; "
              "all bytes while drawing: %llu\n",
              n, pieces, double(rows.sent) / double(n), double(rows.alone) / double(n), r[n / 2],
              r[n * 9 / 10], r[n - 1], static_cast<unsigned long long>(rows.total));
  state.counters["rows"] = static_cast<double>(n);
  state.counters["median_ratio"] = r[n / 2];
  state.counters["bytes_per_row"] = double(rows.sent) / double(n);
}
BENCHMARK(BM_ScrolledRowBytes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
