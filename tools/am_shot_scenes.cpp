// The scenes of am-shot: for each, the folder the program starts in, the keys on the
// virtual clock (times in milliseconds from the start), and the moments pictured.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "am_proj.h"
#include "am_shot.h"
#include "backend.h"
#include "dosfs.h"
#include "viewer.h"

namespace fs = std::filesystem;

namespace am_shot {
namespace {

constexpr char kArtFolder[] = "art";  // the copy of the sample art, beside CONFIG
constexpr char kArtMask[] = "*.ANS";
constexpr char kScreenPrefix[] = "am-";
constexpr char kScreenSuffix[] = ".ans";
constexpr uint8_t kEnter = 13, kEscape = 27, kSpace = ' ';
using namespace console::colour;
// The key-wait marquee moves every 150 ms; 19 frames after it starts its whole message
// stands in the window.
constexpr int64_t kMarqueeFrameMs = 150;
constexpr int64_t kWholeMessageMs = 19 * kMarqueeFrameMs + 50;
// The saver draws its image 1100 ticks after the last key (60.4 s) and moves it every 100
// (5.5 s). Its first place splits the text over two rows; the second (65.9 s) does not.
constexpr int64_t kSaverShownMs = 67000;
constexpr int64_t kAnswerGapMs = 300;  // between two answers typed into a form
// The piece drawn in the README: entry 3 of the sorted sample list.
constexpr int kDownsToPiece = 2;

// The screen as a picture: the cells of the current mode, row by row.
am_render::Picture picture_of(const console::Screen& s) {
  am_render::Picture p;
  p.cols = s.cols;
  p.rows = s.rows;
  p.cells.assign(s.video, s.video + static_cast<size_t>(s.cols) * s.rows * 2);
  p.cursor_x = s.cursor_x;
  p.cursor_y = s.cursor_y;
  const console::RasterScreen drawn = console::raster_screen_of(s);
  p.short_font = drawn.short_font;
  p.double_width = drawn.double_width;
  return p;
}

// Copies the regular files of `from` whose names end in `suffix` (and begin with `prefix`)
// into the folder `to`, made here; false with a message when that fails or finds none.
bool copy_files(const std::string& from, const std::string& to, const char* prefix,
                const char* suffix) {
  std::error_code ec;
  fs::create_directories(to, ec);
  size_t copied = 0;
  fs::directory_iterator it(from, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    size_t n = std::strlen(suffix);
    bool wanted = name.rfind(prefix, 0) == 0 && name.size() > n &&
                  name.compare(name.size() - n, n, suffix) == 0;
    if (!wanted || !it->is_regular_file(ec)) continue;
    fs::copy_file(it->path(), fs::path(to) / name, fs::copy_options::overwrite_existing, ec);
    if (ec) break;
    ++copied;
  }
  if (ec || copied == 0) {
    std::fprintf(stderr, "am-shot: cannot copy the %s%s files of %s: %s\n", prefix, suffix,
                 from.c_str(), ec ? ec.message().c_str() : "there are none");
    return false;
  }
  return true;
}

// The viewer's folders: CONFIG here, naming the copy of the art beside it by a relative
// path, so the pictures show no path of the machine they were taken on.
bool prepare_viewer(const Sources& sources) {
  if (!copy_files(sources.art, kArtFolder, "", ".ANS")) return false;
  const std::string config = amview::config_text({kArtFolder, kArtMask, 0});
  if (dosfs::write_text_file("CONFIG", config) != dosfs::kOk) {
    std::fprintf(stderr, "am-shot: cannot write CONFIG\n");
    return false;
  }
  return true;
}

// The viewer's folders, with the art folder current, as the viewer makes it.
bool prepare_browser(const Sources& sources) {
  if (!prepare_viewer(sources)) return false;
  if (dosfs::change_directory(kArtFolder) == dosfs::kOk) return true;
  std::fprintf(stderr, "am-shot: cannot change to the folder %s\n", kArtFolder);
  return false;
}

// am-proj's folder: a copy of its screen files, where it also writes the application.
bool prepare_proj(const Sources& sources) {
  return copy_files(sources.screens, ".", kScreenPrefix, kScreenSuffix);
}

// The whole viewer from its entry: presents, title, then in the browser the help screen,
// the configuration editor and, after a minute without a key, the screen saver.
void run_viewer() {
  console::KeyScript s;
  take(s.at(500), "presents.png");
  s.at(1000).key(kSpace);
  take(s.after(kWholeMessageMs), "title.png");
  s.after(300).key(kSpace);           // the wipe takes about two seconds
  s.after(3000).ext(console::scan::kF1);
  take(s.after(500), "help.png");
  s.after(500).key(kSpace);
  s.after(500).key('c');
  s.after(500).key(kEnter);           // the directory kept
  s.after(500).text("*.AN");
  s.after(300).text("S\n");           // the mask typed anew
  s.after(400).text("5\n");           // a new speed; then the save question
  take(s.after(300), "config.png");
  s.after(500).key('n');
  take(s.after(kSaverShownMs), "saver.png");
  s.after(1000).key(kSpace);          // the screen back
  s.after(500).key(kEscape);          // and out, with exit code 0
  console::console_open_headless(s);
  amview::viewer_main();
}

// The list of a scan sorted by name. The browser shows names in directory order, which
// depends on the file system; sorted, the picture is the same wherever it is taken.
void sort_entries(uint8_t* list, int16_t count) {
  using Entry = std::array<uint8_t, amview::kEntryBytes>;
  Entry* entries = reinterpret_cast<Entry*>(list);
  std::sort(entries, entries + count, [](const Entry& a, const Entry& b) {
    return std::lexicographical_compare(a.begin() + 1, a.begin() + 1 + a[0], b.begin() + 1,
                                        b.begin() + 1 + b[0]);
  });
}

// The browser on the sample art with the bar moved down to a piece, then that piece drawn
// as the browse/view loop draws it, under the key-wait marquee.
void run_browser() {
  console::KeyScript s;
  s.at(200);
  for (int i = 0; i < kDownsToPiece; ++i) s.ext(console::scan::kDown);
  take(s.at(500), "browser.png");
  s.at(1000).key(kEnter);
  take(s.after(kWholeMessageMs), "piece.png");
  s.after(300).key(kSpace);
  console::console_open_headless(s);
  static uint8_t list[amview::kFileListBytes];
  int16_t count = 0;
  console::textcolor(kBlue);
  console::textbackground(kLightGrey);
  amview::scan_files(kArtMask, list, count);
  sort_entries(list, count);
  int16_t selection = 1;
  if (amview::browse(selection, list, count) != amview::BrowseOutcome::view) return;
  console::textcolor(kLightGrey);
  console::textbackground(kBlack);
  if (selection > count) return;
  console::gotoxy(1, 1);
  amview::render_file(amview::entry_name(list, selection), 0, amview::kViewMode);
}

// am-proj: the main screen with a command being typed, then the distribution-site form
// with eight answers given and the ninth being typed. The rest of the answers stay empty
// when the keys run out, and the program leaves by its quit screen (exit code 1).
void run_proj() {
  console::KeyScript s;
  s.at(300).text("distro");
  take(s.at(600), "am-proj.png");
  s.at(1000).key(kEnter);
  const char* answers[] = {"Johnny Smith\n", "Zed\n", "555-0100\n", "12 Harbour Road\n",
                           "Port Azure\n", "12345\n", "The Monolith\n", "555-0199\n", "4"};
  s.after(kAnswerGapMs);
  for (const char* a : answers) s.after(kAnswerGapMs).text(a);
  take(s.after(kAnswerGapMs), "am-proj-form.png");
  console::console_open_headless(s);
  am_proj::command_loop();
}

}  // namespace

console::KeyScript& take(console::KeyScript& script, const char* file) {
  std::string name = shot_folder + "/" + file;
  return script.probe([name](const console::Screen& screen) {
    std::string error;
    if (!am_render::write_picture_png_file(picture_of(screen), look, name, error)) {
      std::fprintf(stderr, "am-shot: %s: %s\n", name.c_str(), error.c_str());
      _exit(kShotFailed);
    }
  });
}

const std::vector<Scene>& scenes() {
  static const std::vector<Scene> all = {
      {"viewer", {"presents.png", "title.png", "help.png", "config.png", "saver.png"}, 0,
       prepare_viewer, run_viewer},
      {"browser", {"browser.png", "piece.png"}, 0, prepare_browser, run_browser},
      {"proj", {"am-proj.png", "am-proj-form.png"}, 1, prepare_proj, run_proj},
  };
  return all;
}

}  // namespace am_shot
