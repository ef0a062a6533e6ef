// Drawing an .ans source into its ScreenImage with the console's own interpreter, and the
// check the help image must pass.
#include <cstdio>
#include <cstring>

#include "art_compile.h"
#include "backend.h"
#include "conio.h"
#include "headless_backend.h"

namespace art_compile {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;          // DOS end of text; a SAUCE record may follow
constexpr uint8_t kFirstHelpChar = 32;    // help image characters from the blank up
constexpr uint8_t kHelpAttributeLimit = 16;  // help image attributes: black background
constexpr int kColumns = 80;
constexpr size_t kReadChunk = 4096;

}  // namespace

// `out` is emptied only once the file is open, so a failed open leaves it as it was; after a read
// error it holds the bytes read so far.
bool read_file(const std::string& path, Bytes& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  out.clear();
  uint8_t buf[kReadChunk];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  // fread gives 0 both at the end of the file and on an error. Only ferror tells them apart, and
  // it must be asked before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = path + ": read error";
    return false;
  }
  return true;
}

bool draw_ans(const std::string& path, uint8_t image[console::kImageBytes], std::string& error) {
  Bytes data;
  if (!read_file(path, data, error)) return false;
  // Without a Ctrl-Z the whole file is drawn. With the bytes 41 42 1A 53, length becomes 2 and
  // only 41 42 reach the screen.
  size_t length = data.size();
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == kCtrlZ) {
      length = i;
      break;
    }
  }
  console::console_open_headless();
  console::std_write(reinterpret_cast<const char*>(data.data()), length);
  const console::Screen& s = console::console_screen();
  // The source's own sequences can change the text mode. The copy below has a fixed size and
  // layout, so the mode is checked first, and `image` stays untouched on failure.
  if (s.mode != console::kModeC80 || s.cols != kColumns) {
    error = path + ": leaves the screen in text mode " + std::to_string(s.mode) +
            "; a stored screen is 80 x 25 colour (mode 3)";
    return false;
  }
  std::memcpy(image, s.video, console::kImageBytes);
  return true;
}

bool check_help_cells(const uint8_t image[console::kImageBytes], std::string& error) {
  // Cells are pairs, the character at the even index and the attribute after it. For i = 326 the
  // cell is 163, reported as row 3, column 4, both counted from 1.
  for (int i = 0; i < console::kImageBytes; i += 2) {
    const int cell = i / 2;
    const std::string where = "row " + std::to_string(cell / kColumns + 1) + ", column " +
                              std::to_string(cell % kColumns + 1);
    if (image[i] < kFirstHelpChar) {
      error = "help image: character " + std::to_string(image[i]) + " at " + where +
              " is below 32; the decoder that draws it would take it as a code";
      return false;
    }
    // Attribute 0x0F (15) passes, while 0x1F (31) has background bits and is refused.
    if (image[i + 1] >= kHelpAttributeLimit) {
      error = "help image: attribute " + std::to_string(image[i + 1]) + " at " + where +
              " has a background or blink; the decoder that draws it would take it as a code";
      return false;
    }
  }
  return true;
}

}  // namespace art_compile
