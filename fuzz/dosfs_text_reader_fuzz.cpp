// The DOS text reader over any file: a script of reads (C-runtime lines, settings, numbers,
// single bytes, skipped lines) runs against the fuzz input stored in a memory file. Every
// byte a read gives back comes from the file, in order, before its first Ctrl-Z: nothing is
// read past the data. A C line holds at most size - 1 bytes (199 for the 200-byte pieces),
// a setting at most its maximum, and neither holds a CR.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dosfs.h"
#include "fuzz_check.h"

namespace {

constexpr size_t kScriptBytes = 24;
constexpr size_t kPieceBytes = 200;   // the buffer a screen file is copied through
constexpr size_t kMaxString = 300;
constexpr uint8_t kCR = 13, kLF = 10, kCtrlZ = 26;

// Walks the file's data as the reads give it back: each byte must come later in the data
// than the one before, and before the first Ctrl-Z.
struct DataWalk {
  const std::vector<uint8_t>& data;
  size_t end;       // the first Ctrl-Z, or the size
  size_t next = 0;  // where the next byte given back is looked for

  void take(uint8_t b) {
    while (next < end && data[next] != b) ++next;
    FUZZ_CHECK(next < end, "a byte given back comes from the data, before its Ctrl-Z");
    ++next;
  }
};

// A memory file holding `data`; its /proc path is what the reader opens.
int memory_file(const std::vector<uint8_t>& data) {
  int fd = memfd_create("text", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0, "memfd_create");
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    FUZZ_CHECK(n > 0, "write to the memory file");
    done += static_cast<size_t>(n);
  }
  return fd;
}

// One read of the script, checked against the data.
void run_step(uint8_t op, dosfs::TextReader& r, DataWalk& walk) {
  switch (op % 6) {
    case 0: {  // C-runtime line into a buffer of 1 to 200 bytes
      const size_t size = 1 + (op / 6) % kPieceBytes;
      char buf[kPieceBytes + 1];
      std::memset(buf, 0x55, sizeof buf);
      const size_t n = dosfs::text_read_c_line(r, buf, size);
      FUZZ_CHECK(n + 1 <= size, "a C line fits its buffer with its NUL");
      FUZZ_CHECK(buf[n] == '\0', "a C line is NUL-terminated");
      FUZZ_CHECK(buf[size] == 0x55, "nothing written past the buffer");
      for (size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(buf[i] != kCR, "text mode drops every CR");
        FUZZ_CHECK(buf[i] != kLF || i + 1 == n, "an LF ends a C line");
        walk.take(static_cast<uint8_t>(buf[i]));
      }
      break;
    }
    case 1: {  // setting up to a maximum
      const size_t max = (op / 6) * 7 % kMaxString;
      const std::string s = dosfs::text_read_setting(r, max);
      FUZZ_CHECK(s.size() <= max, "a setting is cut to its maximum");
      for (char c : s) {
        FUZZ_CHECK(c != kCR && c != kLF && c != kCtrlZ, "a setting stops at any line end");
        walk.take(static_cast<uint8_t>(c));
      }
      break;
    }
    case 2: {  // number (its digits are not given back)
      int32_t value = 7;
      bool found = true;
      const dosfs::DosError e = dosfs::text_read_number(r, value, found);
      FUZZ_CHECK(e == dosfs::kOk || e == dosfs::kInvalidNumber, "a number reads or is refused");
      FUZZ_CHECK(found || value == 0, "no number reads as 0");
      FUZZ_CHECK(found || e == dosfs::kOk, "no number is not an error");
      break;
    }
    case 3: {  // one byte
      const int c = dosfs::text_get(r);
      FUZZ_CHECK(c >= -1 && c <= 255 && c != kCtrlZ, "a byte, or the end; never the Ctrl-Z");
      if (c >= 0) walk.take(static_cast<uint8_t>(c));
      break;
    }
    case 4:
      dosfs::text_skip_line(r);
      break;
    default: {
      const int c = dosfs::text_peek(r);
      FUZZ_CHECK(c >= -1 && c <= 255, "a byte, or the end");
      FUZZ_CHECK(!dosfs::text_at_end(r) || c < 0 || c == kCtrlZ, "the end is the end");
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t size) {
  FuzzedDataProvider in(raw, size);
  const std::vector<uint8_t> script = in.ConsumeBytes<uint8_t>(kScriptBytes);
  if (script.empty()) return 0;
  // Now and then the data sits across the reader's block boundary: behind a filler line that
  // ends a few bytes before it, skipped before the script runs.
  const bool across_block = in.ConsumeIntegralInRange(0, 255) == 255;  // 0 when the input is short
  const size_t lead = in.ConsumeIntegralInRange<size_t>(2, 64);
  std::vector<uint8_t> data;
  if (across_block) {
    data.assign(dosfs::kReadBlockBytes - lead, 'x');
    data[data.size() - 2] = kCR;
    data[data.size() - 1] = kLF;
  }
  const size_t filler = data.size();
  const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
  data.insert(data.end(), rest.begin(), rest.end());

  const int fd = memory_file(data);
  dosfs::TextReader r;
  const dosfs::DosError opened = dosfs::text_open(r, "/proc/self/fd/" + std::to_string(fd));
  close(fd);
  FUZZ_CHECK(opened == dosfs::kOk, "a memory file opens");
  if (filler) dosfs::text_skip_line(r);

  DataWalk walk{data, static_cast<size_t>(std::find(data.begin(), data.end(), kCtrlZ) - data.begin()),
                filler};
  // The script over and over: until one whole pass has run at the end of the data, or for
  // as many steps as it takes to read the data a byte at a time.
  const size_t steps = rest.size() + 2 * script.size();
  size_t at_end_for = 0;
  for (size_t i = 0; i < steps && at_end_for < script.size(); ++i) {
    run_step(script[i % script.size()], r, walk);
    at_end_for = dosfs::text_at_end(r) ? at_end_for + 1 : 0;
  }
  // Skipping lines reaches the end, and there everything reads as the end.
  for (size_t i = 0; i <= data.size() && !dosfs::text_at_end(r); ++i) dosfs::text_skip_line(r);
  FUZZ_CHECK(dosfs::text_at_end(r), "skipping lines reaches the end");
  FUZZ_CHECK(dosfs::text_get(r) == -1, "nothing is read past the end");
  FUZZ_CHECK(dosfs::text_error(r) == dosfs::kOk, "no read error on a memory file");
  return 0;
}
