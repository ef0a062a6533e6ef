// window-shot: what the tests of real graphics terminals do with a window's screenshot
// (an X window dump, from xwd): find a picture in it, save it or a part of it as a PNG,
// and set two pictures side by side.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture_find.h"
#include "rgb_image.h"

using namespace window_shot;

namespace {

// Runs one of three commands picked by the first argument; each loads its pictures whole into
// memory before it prints or writes a result. The helpers that parse numbers and read or write
// files end the process with status 2 when they fail, so the commands use their results unchecked.
// That leaves status 0 for success and 1 for a picture that was not found.
constexpr int kFound = 0, kNotFound = 1, kFailure = 2;
constexpr int kBesideGap = 16;                  // pixels between two pictures side by side
constexpr uint8_t kGapGrey = 0x40;
constexpr char kUsage[] =
    "usage: window-shot find SHOT.xwd PICTURE.png [--rows N] [--tolerance T]\n"
    "       window-shot png SHOT.xwd OUT.png [X Y WIDTH HEIGHT]\n"
    "       window-shot beside OUT.png LEFT.png RIGHT.png\n"
    "  find    where the picture (its first N pixel rows) stands in the screenshot, each\n"
    "          channel within T (default 0); exit status 0 found, 1 not found\n"
    "  png     the screenshot, or the part of it given, as a PNG\n"
    "  beside  two pictures side by side, top-aligned, a grey gap between them\n";

[[noreturn]] void usage_error(const char* what) {
  std::fprintf(stderr, "window-shot: %s\n%s", what, kUsage);
  std::exit(kFailure);
}

[[noreturn]] void failed(const std::string& why) {
  std::fprintf(stderr, "window-shot: %s\n", why.c_str());
  std::exit(kFailure);
}

// Takes a decimal number from 0 to 1048576; empty text, a negative value or trailing characters,
// as in "12px", end the process with `what` as the message. The upper limit also keeps sums such
// as X + WIDTH far inside an int.
int number(const char* s, const char* what) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end || v < 0 || v > 1 << 20) usage_error(what);
  return static_cast<int>(v);
}

RgbImage read_xwd(const char* path) {
  RgbImage image;
  std::string error;
  if (!xwd_read(path, image, error)) failed(error);
  return image;
}

RgbImage read_png(const char* path) {
  RgbImage image;
  std::string error;
  if (!png_read_rgb(path, image, error)) failed(error);
  return image;
}

void write_png(const char* path, const RgbImage& image) {
  std::string error;
  if (!png_write_rgb(path, image, error)) failed(error);
}

int find_command(int argc, char** argv) {
  if (argc < 4) usage_error("find needs a screenshot and a picture");
  int rows = 0, tolerance = 0;
  // Options come in pairs after the two paths: "--rows 10" fills argv[4] and argv[5], and the next
  // option is looked for at argv[6]. A repeated option keeps its last value.
  for (int i = 4; i < argc; i += 2) {
    if (i + 1 >= argc) usage_error("an option without its number");
    if (!std::strcmp(argv[i], "--rows")) rows = number(argv[i + 1], "--rows is a number");
    else if (!std::strcmp(argv[i], "--tolerance")) tolerance = number(argv[i + 1], "--tolerance is a number");
    else usage_error("unknown option");
  }
  RgbImage shot = read_xwd(argv[2]), picture = read_png(argv[3]);
  PictureMatch m = picture_find(shot, picture, rows, tolerance);
  if (m.found) {
    std::printf("found at %d,%d, largest channel difference %d\n", m.x, m.y, m.largest);
    return kFound;
  }
  // Without a match, bad_x is still -1 only if picture_find returned before trying a place, since
  // the first place tried always records its failing pixel.
  if (m.bad_x < 0) {
    std::printf("not found: the window (%dx%d) is smaller than the picture (%dx%d)\n", shot.width,
                shot.height, picture.width, picture.height);
  } else {
    std::printf("not found: nearest at %d,%d, where pixel %d,%d of the picture is %d,%d,%d in the "
                "window and %d,%d,%d in the picture\n", m.x, m.y, m.bad_x, m.bad_y, m.shot_rgb[0],
                m.shot_rgb[1], m.shot_rgb[2], m.picture_rgb[0], m.picture_rgb[1], m.picture_rgb[2]);
  }
  return kNotFound;
}

int png_command(int argc, char** argv) {
  if (argc != 4 && argc != 8) usage_error("png needs a screenshot, a PNG, and the part or none");
  RgbImage shot = read_xwd(argv[2]);
  // write_png exits on failure, so the success status is reached only once the file is written.
  if (argc == 4) return write_png(argv[3], shot), kFound;
  int x = number(argv[4], "X is a number"), y = number(argv[5], "Y is a number");
  int w = number(argv[6], "WIDTH is a number"), h = number(argv[7], "HEIGHT is a number");
  // The part may touch the edge: in a shot 640 wide, X 600 with WIDTH 40 passes and WIDTH 41
  // fails.
  if (w == 0 || h == 0 || x + w > shot.width || y + h > shot.height) failed("the part is not inside the screenshot");
  RgbImage part;
  part.resize(w, h);
  // The two images differ in row length, so the copy goes row by row, w * 3 bytes at a time.
  for (int row = 0; row < h; ++row) std::memcpy(part.at(0, row), shot.at(x, y + row), static_cast<size_t>(w) * 3);
  write_png(argv[3], part);
  return kFound;
}

int beside_command(int argc, char** argv) {
  if (argc != 5) usage_error("beside needs the PNG to write and two pictures");
  RgbImage left = read_png(argv[3]), right = read_png(argv[4]), out;
  // Pictures 100 and 50 wide give 100 + 16 + 50 = 166 columns, with the right one starting at
  // column 116.
  out.resize(left.width + kBesideGap + right.width, std::max(left.height, right.height));
  // The fill must come before the copies; what they leave uncovered, the gap and the space under
  // the shorter picture, stays grey.
  std::fill(out.rgb.begin(), out.rgb.end(), kGapGrey);
  for (int y = 0; y < left.height; ++y) std::memcpy(out.at(0, y), left.at(0, y), static_cast<size_t>(left.width) * 3);
  for (int y = 0; y < right.height; ++y)
    std::memcpy(out.at(left.width + kBesideGap, y), right.at(0, y), static_cast<size_t>(right.width) * 3);
  write_png(argv[2], out);
  return kFound;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage_error("no command");
  std::string command = argv[1];
  if (command == "find") return find_command(argc, argv);
  if (command == "png") return png_command(argc, argv);
  if (command == "beside") return beside_command(argc, argv);
  // usage_error does not return, so no status is needed after it.
  usage_error("unknown command");
}
