// The renderer's pacing on the real clock (measured / ideal time for N characters at
// speed s) and its speed-0 throughput on the headless screen, key check included.
// Figures only; nothing is asserted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "backend.h"
#include "headless_backend.h"
#include "stream_backend.h"
#include "renderer_hooks.h"
#include "viewer.h"

namespace {

constexpr int kPacingChars = 2000;
constexpr size_t kThroughputBytes = 4 << 20;  // of generated art
constexpr int kArtLine = 79;                  // characters between line ends

using Clock = std::chrono::steady_clock;
Clock::time_point drawn_at;
int key_pipe[2] = {-1, -1};  // the stream backend's keys: one comes when the file is drawn

// The file has been drawn: note the time and press a key for the marquee.
void note_drawn(const console::Screen&) {
  drawn_at = Clock::now();
  if (write(key_pipe[1], "x", 1) != 1) std::perror("key pipe");
}

// Writes `bytes` to a fresh file and gives its path.
std::string fixture(const std::string& name, const std::string& bytes) {
  std::string path = "/tmp/am-renderer-bench-" + std::to_string(getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Plain text of `n` characters on one line: each one a step with its delay.
std::string plain_chars(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Art-like bytes: colour sequences of the shapes the renderer knows, shade and block
// characters, a little text, CR LF every 79 characters.
std::string generated_art(size_t size) {
  std::mt19937 rng(1);
  const char* sequences[] = {"\x1b[0;31;44m", "\x1b[1;33m", "\x1b[37m", "\x1b[0m", "\x1b[44m",
                             "\x1b[1;36;40m", "\x1b[5C", "\x1b[2;5H"};
  const unsigned char glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE, ' ', 'a', '.'};
  std::string s;
  int column = 0;
  while (s.size() < size) {
    if (rng() % 6 == 0) s += sequences[rng() % 8];
    s += static_cast<char>(glyphs[rng() % sizeof glyphs]);
    if (++column == kArtLine) {
      s += "\r\n";
      column = 0;
    }
  }
  return s;
}

// N characters at speed s on the stream backend (the real clock, keys from a pipe that
// stays open, so every wait sleeps). Reports measured / ideal.
void BM_Pacing(benchmark::State& state) {
  const uint16_t speed = static_cast<uint16_t>(state.range(0));
  std::string path = fixture("pacing", plain_chars(kPacingChars));
  double ratio = 0;
  for (auto _ : state) {
    if (pipe(key_pipe) != 0) std::perror("pipe");
    console::console_open_with(console::make_stream_backend(key_pipe[0]));
    amview::render_hooks.drawn = note_drawn;
    Clock::time_point start = Clock::now();
    amview::render_file(path, speed, amview::kViewMode);
    amview::render_hooks = amview::RenderHooks{};
    close(key_pipe[0]);
    close(key_pipe[1]);
    double measured_ms = std::chrono::duration<double, std::milli>(drawn_at - start).count();
    ratio = measured_ms / (static_cast<double>(kPacingChars) * speed);
    state.SetIterationTime(measured_ms / 1000);
  }
  state.counters["N"] = kPacingChars;
  state.counters["measured/ideal"] = ratio;
  std::remove(path.c_str());
}
BENCHMARK(BM_Pacing)->Arg(1)->Arg(5)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Speed 0 on the headless screen with the virtual clock: bytes of art per second, the key
// check before every character included.
void BM_Speed0Throughput(benchmark::State& state) {
  std::string art = generated_art(kThroughputBytes);
  std::string path = fixture("throughput", art);
  for (auto _ : state) {
    console::console_open_headless();
    amview::render_file(path, 0, amview::kViewMode);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_Speed0Throughput)->Unit(benchmark::kMillisecond);

}  // namespace
