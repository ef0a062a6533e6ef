// am-proj's four forms over any typed answers. Each form runs to its end and leaves the
// cursor on the screen; it writes at most one application file, and that file is whole:
// every line ends in CR LF, nothing but the answers' printable characters between, and
// as many lines as every other file of the same form, whatever was typed.
#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "am_proj.h"
#include "backend.h"
#include "conio.h"
#include "fuzz_check.h"
#include "headless_backend.h"

namespace {

constexpr int kForms = 4;
constexpr const char* kScreens[] = {"am-dist.ans", "am-art.ans", "am-cour.ans", "am-music.ans"};
void (*const kRun[kForms])() = {am_proj::distro, am_proj::artist, am_proj::courier,
                               am_proj::musician};
int lines_of_form[kForms] = {-1, -1, -1, -1};

// A directory of its own on a memory file system (no disk syncs), holding the screen files.
void enter_work_directory() {
  char tmpl[] = "/dev/shm/am-proj-fuzz-XXXXXX";
  FUZZ_CHECK(mkdtemp(tmpl) != nullptr, "mkdtemp");
  for (const char* screen : kScreens) {
    std::ifstream in(std::string(AM_PROJ_DIR) + "/" + screen, std::ios::binary);
    FUZZ_CHECK(in.good(), "am-proj's screen files");
    std::ofstream out(std::string(tmpl) + "/" + screen, std::ios::binary);
    out << in.rdbuf();
  }
  FUZZ_CHECK(chdir(tmpl) == 0, "chdir");
  static std::string dir = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
}

// The .app files the form left, read and removed.
std::vector<std::string> take_applications() {
  std::vector<std::string> files;
  DIR* d = opendir(".");
  FUZZ_CHECK(d != nullptr, "opendir");
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    bool screen = n == "." || n == "..";
    for (const char* s : kScreens) screen = screen || n == s;
    if (screen) continue;
    FUZZ_CHECK(n.size() > 4 && n.compare(n.size() - 4, 4, ".app") == 0,
               "nothing but the application file is left behind");
    names.push_back(n);
  }
  closedir(d);
  for (const std::string& n : names) {
    std::ifstream in(n, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files.push_back(s.str());
    unlink(n.c_str());
  }
  return files;
}

// Checks that an application file is whole; returns its number of lines.
int check_application(const std::string& text) {
  int lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n', "a CR only before its LF");
    } else if (c == '\n') {
      FUZZ_CHECK(i > 0 && text[i - 1] == '\r', "every line ends in CR LF");
      ++lines;
    } else {
      FUZZ_CHECK(c >= 32 || c == '\t', "nothing but text between the line ends");
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = false;
  if (!entered) enter_work_directory();
  entered = true;
  FuzzedDataProvider in(data, size);
  const int form = in.ConsumeIntegralInRange(0, kForms - 1);
  console::KeyScript keys;
  const std::vector<uint8_t> typed = in.ConsumeRemainingBytes<uint8_t>();
  for (size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == 0 && i + 1 < typed.size()) {
      keys.ext(typed[++i]);
    } else {
      keys.key(typed[i] == '\n' ? 13 : typed[i]);
    }
  }
  console::console_open_headless(keys);
  kRun[form]();
  const console::Screen& s = console::console_screen();
  FUZZ_CHECK(console::on_screen(s, s.cursor_x, s.cursor_y), "cursor on the screen");

  const std::vector<std::string> files = take_applications();
  FUZZ_CHECK(files.size() <= 1, "at most one application file");
  for (const std::string& text : files) {
    const int lines = check_application(text);
    if (lines_of_form[form] < 0) lines_of_form[form] = lines;
    FUZZ_CHECK(lines == lines_of_form[form], "every file of a form has its number of lines");
  }
  return 0;
}
