// The terminal key decoder (with a table of an entry's key strings) over any bytes, arriving in chunks at times the input gives, with
// the keys taken after each chunk as the backend does. Every key is well formed (a plain key
// has no scan code, an extended key has one), Ctrl-Break is reported only when a 3 came, a
// pending prefix always resolves once its timeout has passed, and the decoder holds no more
// memory however long the input runs (the whole input is fed a dozen times over, and from
// the third time on the heap it holds must not grow).
// A keyless event (bytes that stand for no key) is neither plain nor extended. The
// redirected-input decoder gets the same bytes: a key for every event, no more than bytes,
// and bounded memory when its keys are taken one at a time as the backends take them.
// In both, a control key (a code below 32) comes only from a control byte, never from a
// character of text whose code page 437 code is a control code. A terminal's whole answer
// to the console's questions (a kitty graphics answer, the device attributes, a window
// report), in two pieces before a chunk while nothing is pending, changes no key and no
// Ctrl-Break: the keys are those of the chunks alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "heap_gauge.h"
#include "key_decoder.h"
#include "redirected_key_decoder.h"

namespace {

constexpr size_t kMaxChunks = 32;
constexpr int kRepeats = 12;
constexpr int kSteadyRound = 2;     // by then every buffer has the capacity it keeps
constexpr size_t kHeapSlack = 64;   // what a bounded decoder may still add after that
constexpr size_t kRedirectedRunBytes = 32 * 1024;
constexpr int64_t kTimeout = console::kDefaultEscapeTimeoutUs;

size_t g_control_keys = 0;  // of the decoder under test, since the count was set to 0

bool is_control_byte(uint8_t b) { return b < 0x20 || b == 0x7F; }

void check_key(const console::KeyEvent& k) {
  FUZZ_CHECK(k.ascii == 0 || k.scan == 0, "a key is plain or extended, never both");
  if (k.ascii != 0 && k.ascii < 0x20) ++g_control_keys;
}

void check_redirected_key(const console::KeyEvent& k) {
  FUZZ_CHECK((k.ascii != 0) != (k.scan != 0), "redirected input gives a key for every event");
  if (k.ascii != 0 && k.ascii < 0x20) ++g_control_keys;
}

// Key strings as terminfo entries give them, beside the built-in table: sun's and cons25's
// (ESC [ P, which the built-in table reads as F1), one that runs on past a built-in key,
// one that starts with ESC ESC.
const console::TerminalKeyTable kEntryKeys = {
    {"\x1b[224z", console::scan::kF1}, {"\x1b[M", console::scan::kF1},
    {"\x1b[P", console::scan::kF4},    {"\x1b[A1", console::scan::kF12},
    {"\x1b\x1b" "E", console::scan::kHome}, {"\x1bOA", console::scan::kUp},
};

struct Chunk {
  std::vector<uint8_t> bytes;
  int64_t gap_us;  // time since the chunk before
};

const std::string kAnswers[] = {
    "\x1b_Gi=31;OK\x1b\\", "\x1b_Gi=31;ENOENT:no such image\x1b\\", "\x1b[?62;4;22c",
    "\x1b[?c", "\x1b[4;800;1440t", "\x1b[6;16;9t", "\x1b[8;25;80t",
};

void feed(console::KeyDecoder& decoder, const std::string& bytes, size_t from, size_t to, int64_t now) {
  decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()) + from, to - from, now);
}

// The keys of `chunks`, as the backend reads them, each plain code or scan code as a
// number (a Ctrl-Break as 0x300); `answers`: a terminal's answer before every chunk that
// comes while nothing is pending, cut where the chunk's length says.
std::vector<int> keys_of(const std::vector<Chunk>& chunks, bool answers) {
  console::KeyDecoder decoder(kTimeout, kEntryKeys);
  std::vector<int> keys;
  console::KeyEvent key;
  int64_t now = 1;
  size_t which = 0;
  auto take = [&] {
    while (decoder.next(key)) keys.push_back(key.ascii | key.scan << 8 | 0x10000);
    if (decoder.take_break()) keys.push_back(0x300);
  };
  for (const Chunk& c : chunks) {
    now += c.gap_us;
    decoder.tick(now);
    take();
    if (answers && decoder.deadline_us() == INT64_MAX) {
      const std::string& a = kAnswers[which++ % (sizeof kAnswers / sizeof kAnswers[0])];
      const size_t cut = c.bytes.size() % (a.size() + 1);
      feed(decoder, a, 0, cut, now);
      feed(decoder, a, cut, a.size(), now);
    }
    decoder.feed(c.bytes.data(), c.bytes.size(), now);
    take();
  }
  decoder.tick(now + kTimeout);
  take();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<Chunk> chunks;
  const size_t count = in.ConsumeIntegralInRange<size_t>(1, kMaxChunks);
  for (size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    const int64_t gap = in.ConsumeIntegralInRange<int64_t>(0, 2 * kTimeout);
    const size_t len = i + 1 == count ? in.remaining_bytes()
                                      : in.ConsumeIntegralInRange<size_t>(0, in.remaining_bytes());
    chunks.push_back({in.ConsumeBytes<uint8_t>(len), gap});
  }
  bool has_break_byte = false;
  size_t control_bytes = 0;
  for (const Chunk& c : chunks) {
    if (std::find(c.bytes.begin(), c.bytes.end(), 3) != c.bytes.end()) has_break_byte = true;
    control_bytes += static_cast<size_t>(std::count_if(c.bytes.begin(), c.bytes.end(), is_control_byte));
  }
  g_control_keys = 0;

  console::KeyDecoder decoder(kTimeout, kEntryKeys);
  console::KeyEvent key;
  int64_t now = 1;
  size_t heap_start = 0;
  for (int round = 0; round < kRepeats; ++round) {
    for (const Chunk& c : chunks) {
      now += c.gap_us;
      decoder.tick(now);  // the backend looks at the clock before it reads
      decoder.feed(c.bytes.data(), c.bytes.size(), now);
      while (decoder.next(key)) check_key(key);
      if (!c.bytes.empty()) FUZZ_CHECK(decoder.deadline_us() == INT64_MAX || decoder.deadline_us() == now + kTimeout,
                                       "a pending prefix waits one timeout from its last byte");
      if (decoder.take_break()) FUZZ_CHECK(has_break_byte, "Ctrl-Break only from a 3");
    }
    if (round == kSteadyRound) heap_start = heap_gauge::live_bytes();
    if (round >= kSteadyRound)
      FUZZ_CHECK(heap_gauge::live_bytes() <= heap_start + kHeapSlack, "the decoder's buffers stay bounded");
  }
  now += kTimeout;
  decoder.tick(now);
  while (decoder.next(key)) check_key(key);
  FUZZ_CHECK(decoder.deadline_us() == INT64_MAX, "a pending prefix resolves after its timeout");
  FUZZ_CHECK(g_control_keys <= static_cast<size_t>(kRepeats) * control_bytes, "a control key only from a control byte");
  g_control_keys = 0;

  FUZZ_CHECK(keys_of(chunks, true) == keys_of(chunks, false), "a terminal's answer gives no key");

  console::RedirectedKeyDecoder redirected;
  size_t bytes = 0, keys = 0;
  for (const Chunk& c : chunks) {
    redirected.feed(c.bytes.data(), c.bytes.size());
    bytes += c.bytes.size();
    while (redirected.next(key)) check_redirected_key(key), ++keys;
  }
  redirected.end();
  while (redirected.next(key)) check_redirected_key(key), ++keys;
  FUZZ_CHECK(keys <= bytes, "no more keys than bytes");
  FUZZ_CHECK(g_control_keys <= control_bytes, "redirected: a control key only from a control byte");

  // As the backends read redirected input: keys taken while one waits, the next chunk fed
  // only when none is left. However long the input runs (it is fed again and again, 32 KiB
  // in all), the decoder holds no more than a piece of a line and the keys of one feed.
  if (bytes > 0) {
    console::RedirectedKeyDecoder one_by_one;
    size_t largest = 0;
    for (const Chunk& c : chunks) largest = std::max(largest, c.bytes.size());
    // A line piece in a vector that may have doubled, and the keys of one feed (at most
    // a piece and a chunk) likewise.
    const size_t bound = 2 * console::kRedirectedChunk +
                         2 * (console::kRedirectedChunk + largest) * sizeof(console::KeyEvent) +
                         kHeapSlack;
    const size_t start = heap_gauge::live_bytes();
    for (size_t fed = 0; fed < kRedirectedRunBytes;) {
      for (const Chunk& c : chunks) {
        while (one_by_one.has_key()) one_by_one.next(key), check_redirected_key(key);
        one_by_one.feed(c.bytes.data(), c.bytes.size());
        fed += c.bytes.size();
      }
    }
    FUZZ_CHECK(heap_gauge::live_bytes() <= start + bound, "the redirected decoder's buffers stay bounded");
  }
  return 0;
}
