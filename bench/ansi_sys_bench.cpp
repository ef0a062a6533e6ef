// Throughput of the standard-output interpreter on ANSI art, fed as a program's writes are:
// in 4 KiB pieces onto one screen. Prints bytes per second.
//
// AnsiSys/GeneratedArt: 16 MiB of made-up art (shade and block rows, a colour change every
// few cells, cursor moves, CR LF line ends).
// AnsiSys/ArtDirectory: every *.ans file in the directory named by ANSI_ART_DIR, each up to
// its first Ctrl-Z as a program copying it to standard output would send it; skipped when
// the variable is not set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ansi_sys.h"

namespace {

constexpr size_t kGeneratedBytes = 16u << 20;
constexpr size_t kChunkBytes = 4096;
constexpr int kArtColumns = 79;  // art rows stop short of the last column, as most do
constexpr uint8_t kCtrlZ = 0x1A;

struct QuietHost : console::AnsiSysHost {
  void beep() override {}
  void queue_keys(const uint8_t*, size_t) override {}
};

// Appends one row of made-up art: runs of shade and block glyphs, each after a colour
// change, now and then a cursor move over a gap, then CR LF.
void append_art_row(std::string& out, std::mt19937& rng) {
  static const uint8_t kGlyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE, ' '};
  static const char* const kColours[] = {"\x1b[0;1;33;44m", "\x1b[0;31m", "\x1b[1;37;40m",
                                         "\x1b[0;36;45m", "\x1b[1;32m", "\x1b[34m"};
  int col = 0;
  while (col < kArtColumns) {
    if (rng() % 6 == 0) {
      out += "\x1b[5C";
      col += 5;
      continue;
    }
    out += kColours[rng() % (sizeof kColours / sizeof kColours[0])];
    const int run = 3 + static_cast<int>(rng() % 10);
    for (int i = 0; i < run && col < kArtColumns; ++i, ++col) {
      out += static_cast<char>(kGlyphs[rng() % sizeof kGlyphs]);
    }
  }
  out += "\r\n";
}

std::string generated_art() {
  std::string out;
  out.reserve(kGeneratedBytes + 1024);
  std::mt19937 rng(1);
  while (out.size() < kGeneratedBytes) append_art_row(out, rng);
  return out;
}

// The *.ans files of ANSI_ART_DIR, each up to its first Ctrl-Z, one after another.
std::string art_directory() {
  std::string out;
  const char* dir = std::getenv("ANSI_ART_DIR");
  if (dir == nullptr) return out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".ans" || !entry.is_regular_file(ec)) continue;
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    if (f == nullptr) continue;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != kCtrlZ) out += static_cast<char>(c);
    std::fclose(f);
  }
  return out;
}

// Feeds `data` in 4 KiB pieces per iteration onto one screen.
void feed(benchmark::State& state, const std::string& data) {
  console::Screen screen;
  console::screen_set_mode(screen, 3);
  console::AnsiSys ansi;
  QuietHost host;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  for (auto _ : state) {
    for (size_t at = 0; at < data.size(); at += kChunkBytes) {
      const size_t n = data.size() - at < kChunkBytes ? data.size() - at : kChunkBytes;
      console::ansi_sys_write(ansi, screen, bytes + at, n, host);
    }
    benchmark::DoNotOptimize(screen.video);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}

void BM_GeneratedArt(benchmark::State& state) {
  static const std::string data = generated_art();
  feed(state, data);
}
BENCHMARK(BM_GeneratedArt)->Name("AnsiSys/GeneratedArt")->Unit(benchmark::kMillisecond);

void BM_ArtDirectory(benchmark::State& state) {
  static const std::string data = art_directory();
  if (data.empty()) {
    state.SkipWithError("set ANSI_ART_DIR to a directory of .ans files");
    for (auto _ : state) {
    }
    return;
  }
  feed(state, data);
}
BENCHMARK(BM_ArtDirectory)->Name("AnsiSys/ArtDirectory")->Unit(benchmark::kMillisecond);

}  // namespace
