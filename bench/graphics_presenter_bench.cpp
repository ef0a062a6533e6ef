// The screen as pictures: the bytes a drawing costs through the graphics presenter per
// protocol and scale (beside the text presenter's), the CPU of one full picture (raster
// and encoding), and the frames per second of the largest corpus piece drawn at speed 0
// by the viewer's renderer into a pseudo-terminal whose far end reads as fast as it can.
// Figures only; nothing is asserted.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "bench_screens.h"
#include "graphics_presenter.h"
#include "headless.h"
#include "presenter.h"
#include "renderer_hooks.h"
#include "terminal_backend.h"
#include "viewer.h"

using namespace console;
using bench_screens::art_screen;
using bench_screens::fonts;

namespace {

constexpr int kDrawnChars = 1000;
constexpr int64_t kUsPerChar = 1000;  // speed 1: a millisecond a character
const char kCorpus[] = "/work/shared/corpus";

GraphicsProtocol protocol_of(int64_t arg) {
  return arg == 1 ? GraphicsProtocol::kitty : arg == 2 ? GraphicsProtocol::sixel : GraphicsProtocol::text;
}

const char* name_of(int64_t arg) { return arg == 1 ? "kitty" : arg == 2 ? "sixel" : "text"; }

// A window that holds the 720x400 picture at `scale` exactly, in 9x16 cells.
WindowPixels window_at(int scale) { return window_pixels(80 * scale, 25 * scale, 0, 0, 0, 0, 9, 16); }

// Either presenter behind one call.
struct AnyPresenter {
  std::unique_ptr<GraphicsPresenter> graphics;
  Presenter text;
  size_t present(const Screen& s, int64_t now, std::string& out) {
    return graphics ? graphics->present(s, now, out) : text.present(s, now, out);
  }
};

AnyPresenter presenter_for(int64_t protocol, int scale) {
  AnyPresenter p;
  if (protocol_of(protocol) == GraphicsProtocol::text) {
    p.text.resize(80, 25);
    return p;
  }
  p.graphics = std::make_unique<GraphicsPresenter>(make_image_encoder(protocol_of(protocol)), *fonts(), true);
  p.graphics->resize(80 * scale, 25 * scale, window_at(scale));
  return p;
}

// args: protocol (0 text, 1 kitty, 2 sixel), scale. 1000 characters written one at a time
// at speed 1, as the renderer writes them, each presented before its delay: the bytes
// after the first picture, the cursor's blink and the line ends included.
void BM_ThousandCharsAtSpeed1(benchmark::State& state) {
  if (!fonts()) return state.SkipWithError("no VGA font");
  const int scale = static_cast<int>(state.range(1));
  size_t bytes = 0;
  for (auto _ : state) {
    AnyPresenter p = presenter_for(state.range(0), scale);
    Screen s;
    screen_set_mode(s, 3);
    std::string out;
    p.present(s, 0, out);
    bytes = 0;
    const uint8_t glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, ' ', 'a', '.'};
    for (int i = 0; i < kDrawnChars; ++i) {
      if (s.cursor_x == 80) s.cursor_x = 1, screen_line_feed(s, 0x07);
      screen_put_glyph(s, glyphs[i % sizeof glyphs], static_cast<uint8_t>(1 + i / 7 % 15));
      out.clear();
      bytes += p.present(s, (i + 1) * kUsPerChar, out);
    }
  }
  state.SetLabel(std::string(name_of(state.range(0))) + " scale " + std::to_string(scale));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["bytes/char"] = static_cast<double>(bytes) / kDrawnChars;
}
BENCHMARK(BM_ThousandCharsAtSpeed1)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// args: protocol, scale. One full picture of an art screen: the raster and the encoding.
void BM_FullPicture(benchmark::State& state) {
  if (!fonts()) return state.SkipWithError("no VGA font");
  const int scale = static_cast<int>(state.range(1));
  AnyPresenter p = presenter_for(state.range(0), scale);
  const Screen s = art_screen(3);
  std::string out;
  size_t bytes = 0;
  for (auto _ : state) {
    p.graphics->invalidate();
    out.clear();
    bytes = p.present(s, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::string(name_of(state.range(0))) + " scale " + std::to_string(scale));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["pictures/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullPicture)->ArgsProduct({{1, 2}, {1, 2}})->Unit(benchmark::kMillisecond);

// The largest file of the corpus (never copied: read where it is); empty when none.
std::string largest_corpus_piece() {
  std::string best;
  off_t best_size = -1;
  DIR* d = opendir(kCorpus);
  if (!d) return best;
  while (dirent* e = readdir(d)) {
    const std::string path = std::string(kCorpus) + "/" + e->d_name;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > best_size) {
      best = path, best_size = st.st_size;
    }
  }
  closedir(d);
  return best;
}

// The far end of the pseudo-terminal: reads as fast as it can, answers the probe's
// device attributes query, and counts frames as bursts of output apart by a quiet gap.
struct FastTerminal {
  static constexpr int kGapUs = 1500;
  int master;
  std::atomic<bool> done{false};
  uint64_t bytes = 0;
  std::mutex lock;
  std::vector<std::chrono::steady_clock::time_point> frame_starts;
  std::thread thread;
  explicit FastTerminal(int m) : master(m), thread([this] { run(); }) {}
  void run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now() - std::chrono::seconds(1);
    std::string tail;
    char buf[1 << 16];
    while (!done) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 10) != 1) continue;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) continue;
      const Clock::time_point now = Clock::now();
      if (std::chrono::duration_cast<std::chrono::microseconds>(now - last).count() > kGapUs) {
        std::lock_guard<std::mutex> hold(lock);
        frame_starts.push_back(now);
      }
      last = now;
      bytes += static_cast<uint64_t>(n);
      tail = tail.substr(tail.size() > 8 ? tail.size() - 8 : 0) + std::string(buf, std::min<ssize_t>(n, 64));
      if (tail.find("\x1b[c") != std::string::npos) {
        const char answer[] = "\x1b[?62;4c";
        if (write(master, answer, sizeof answer - 1) < 0) std::perror("answer");
        tail.clear();
      }
    }
  }
};

constexpr int kCorpusRepeats = 10;  // the piece is drawn this many times, one after another
int g_master = -1;
std::chrono::steady_clock::time_point g_drawn_at;
void press_key_when_drawn(const Screen&) {
  g_drawn_at = std::chrono::steady_clock::now();
  if (write(g_master, "x", 1) != 1) std::perror("key");
}

// args: protocol (0 text, 1 kitty, 2 sixel), scale. The largest corpus piece at speed 0 through the
// terminal backend, kCorpusRepeats times: frames per second, bytes per second, the time to
// draw it (from the start of each drawing to its end, the marquee after it left out).
void BM_CorpusSpeed0(benchmark::State& state) {
  const std::string piece = largest_corpus_piece();
  if (piece.empty()) return state.SkipWithError("no corpus");
  if (!fonts()) return state.SkipWithError("no VGA font");
  const int scale = static_cast<int>(state.range(1));
  setenv("AM_GRAPHICS", name_of(state.range(0)), 1);
  setenv("TERM", "xterm-256color", 1);
  unsetenv("TMUX");
  double seconds = 0;
  uint64_t frames = 0, bytes = 0;
  for (auto _ : state) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return state.SkipWithError("no pty");
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(80 * scale), ws.ws_row = static_cast<unsigned short>(25 * scale);
    ws.ws_xpixel = static_cast<unsigned short>(720 * scale), ws.ws_ypixel = static_cast<unsigned short>(400 * scale);
    ioctl(master, TIOCSWINSZ, &ws);
    FastTerminal far(master);
    g_master = master;
    TerminalDescriptors fds;
    fds.screen_fd = fds.key_fd = slave;
    fds.keys_from_terminal = true;
    console_open_with(make_terminal_backend_on(fds));
    amview::render_hooks.drawn = press_key_when_drawn;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>> spans;
    for (int i = 0; i < kCorpusRepeats; ++i) {
      const auto start = std::chrono::steady_clock::now();
      amview::render_file(piece, 0, amview::kViewMode);
      spans.emplace_back(start, g_drawn_at);
    }
    amview::render_hooks = amview::RenderHooks{};
    console_open_headless();  // the terminal backend ends: the terminal restored
    far.done = true;
    far.thread.join();
    bytes = far.bytes;
    seconds = 0, frames = 0;
    for (const auto& [from, to] : spans) {
      seconds += std::chrono::duration<double>(to - from).count();
      for (const auto& t : far.frame_starts) frames += t >= from && t <= to;
    }
    close(slave);
    close(master);
  }
  state.SetLabel(std::string(name_of(state.range(0))) + " scale " + std::to_string(scale));
  state.counters["seconds"] = seconds;
  state.counters["frames/s"] = static_cast<double>(frames) / seconds;
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_CorpusSpeed0)->ArgsProduct({{0, 1, 2}, {1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
