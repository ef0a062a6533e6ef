// am-shot: the command line and the scene runner. Every scene runs in a child process in a
// scratch folder inside the output folder; its pictures are moved into place only when the
// program ended as it should and every picture was taken, so a failed run leaves the old
// pictures as they were.
#include "am_shot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace am_shot {
am_render::PngLook look;
std::string shot_folder;
}

namespace {

constexpr int kFailure = 2;
constexpr int kPrepareFailed = 124;      // a child's exit code when its folder is not ready
constexpr unsigned kSceneSeconds = 60;   // real time; the virtual clock makes a scene fast
constexpr char kProgramOutput[] = "program-output.txt";
constexpr char kUsage[] =
    "usage: am-shot --art DIR --screens DIR [--font-width 8|9] [--scale N] OUTDIR [SCENE...]\n"
    "  Runs amview and am-proj on a headless screen with key scripts and writes the\n"
    "  screens of chosen moments as PNGs into OUTDIR (8x16 pixels a cell, VGA colours).\n"
    "  --art DIR      the sample art (*.ANS) the viewer's scenes browse and draw\n"
    "  --screens DIR  am-proj's screen files (am-*.ans)\n"
    "  --font-width, --scale  as am-render's: 9-pixel cells, every pixel a square of N\n"
    "  SCENE          run only these scenes (default: all)\n"
    "The fonts are those of am-render --png: AM_RENDER_FONT, or else the IBM VGA fonts\n"
    "of the Debian package fonts-pc, or else console-data's 8x16 font.\n";

struct Options {
  am_shot::Sources sources;
  std::string out;
  std::vector<std::string> only;
};

// A mistake on the command line: the message and the usage, exit status 2.
[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "am-shot: %s\n%s", what.c_str(), kUsage);
  std::exit(kFailure);
}

// The value of --font-width (8 or 9) or --scale (1 to the raster's largest) into the look
// every picture is drawn in.
void look_number(const std::string& option, const char* value) {
  bool width = option == "--font-width";
  int low = width ? 8 : 1, high = width ? 9 : console::kMaxRasterScale;
  char* end = nullptr;
  long v = value ? std::strtol(value, &end, 10) : 0;
  if (!value || !*value || *end || v < low || v > high)
    usage_error(option + " is a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  (width ? am_shot::look.font_width : am_shot::look.scale) = static_cast<int>(v);
}

// Reads the arguments; any mistake ends with the usage on standard error.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--art" || a == "--screens") {
      if (++i >= argc) usage_error(a + " needs a folder");
      (a == "--art" ? o.sources.art : o.sources.screens) = argv[i];
    } else if (a == "--font-width" || a == "--scale") {
      look_number(a, i + 1 < argc ? argv[++i] : nullptr);
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a.size() > 1 && a[0] == '-') {
      usage_error("unknown option " + a);
    } else if (o.out.empty()) {
      o.out = a;
    } else {
      o.only.push_back(a);
    }
  }
  if (o.sources.art.empty() || o.sources.screens.empty()) usage_error("--art and --screens are needed");
  if (o.out.empty()) usage_error("no OUTDIR given");
  for (const std::string& name : o.only) {
    bool known = false;
    for (const am_shot::Scene& s : am_shot::scenes()) known = known || name == s.name;
    if (!known) usage_error("no scene called " + name);
  }
  return o;
}

// `path` made absolute, so a scene can find it from its scratch folder.
bool make_absolute(std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) {
    std::fprintf(stderr, "am-shot: %s: %s\n", path.c_str(), ec.message().c_str());
    return false;
  }
  path = p.string();
  return true;
}

// The child: the scratch folder current, standard output into a file there (the programs'
// last words), the folder prepared, the program run. Never returns.
[[noreturn]] void run_child(const am_shot::Scene& scene, const am_shot::Sources& sources,
                            const std::string& scratch) {
  alarm(kSceneSeconds);  // a scene that loops is killed, never left hanging
  if (chdir(scratch.c_str()) != 0) _exit(kPrepareFailed);
  am_shot::shot_folder = scratch;
  int out = open(kProgramOutput, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(kPrepareFailed);
  close(out);
  if (!scene.prepare(sources)) _exit(kPrepareFailed);
  scene.run();
  std::exit(0);
}

// What the program wrote to standard output, for a report.
std::string program_output(const std::string& scratch) {
  std::ifstream in(scratch + "/" + kProgramOutput, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How the child ended, in words, and whether that is how the scene should end.
bool ended_well(const am_shot::Scene& scene, int status, std::string& how) {
  if (WIFSIGNALED(status)) {
    how = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return false;
  }
  int code = WEXITSTATUS(status);
  if (code == kPrepareFailed) {
    how = "its scratch folder could not be prepared";
    return false;
  }
  if (code == am_shot::kShotFailed) {
    how = "a picture could not be written";
    return false;
  }
  how = "exit code " + std::to_string(code);
  return code == scene.exit_code;
}

// Runs one scene and moves its pictures into `out`; false with a report when it failed.
bool run_scene(const am_shot::Scene& scene, const am_shot::Sources& sources,
               const std::string& out) {
  std::string pattern = out + "/.am-shot-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    std::fprintf(stderr, "am-shot: cannot make a scratch folder in %s: %s\n", out.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::string scratch = buf.data();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) run_child(scene, sources, scratch);
  int status = 0;
  bool ok = pid > 0 && waitpid(pid, &status, 0) == pid;
  std::string how = ok ? "" : std::string("cannot run: ") + std::strerror(errno);
  ok = ok && ended_well(scene, status, how);
  for (const std::string& picture : scene.pictures) {
    if (!ok) break;
    std::error_code ec;
    if (!fs::is_regular_file(scratch + "/" + picture, ec)) {
      how = "no picture " + picture + " was taken";
      ok = false;
    }
  }
  for (const std::string& picture : scene.pictures) {
    if (!ok) break;
    std::error_code ec;
    fs::rename(scratch + "/" + picture, out + "/" + picture, ec);
    if (ec) {
      how = "cannot put " + picture + " in place: " + ec.message();
      ok = false;
    } else {
      std::printf("am-shot: %s/%s\n", out.c_str(), picture.c_str());
    }
  }
  if (!ok) {
    std::fprintf(stderr, "am-shot: scene %s failed: %s\n", scene.name, how.c_str());
    std::string said = program_output(scratch);
    if (!said.empty()) std::fprintf(stderr, "the program wrote:\n%s\n", said.c_str());
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return ok;
}

}  // namespace

// The font, the output folder, then every scene asked for; 0 when all of them succeeded.
int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  static console::RasterFonts fonts;
  std::string error;
  am_shot::look.fonts = &fonts;
  if (!am_render::load_png_fonts(fonts, error)) {
    std::fprintf(stderr, "am-shot: %s\n", error.c_str());
    return kFailure;
  }
  std::error_code ec;
  fs::create_directories(o.out, ec);
  if (ec || !make_absolute(o.out) || !make_absolute(o.sources.art) ||
      !make_absolute(o.sources.screens)) {
    if (ec) std::fprintf(stderr, "am-shot: %s: %s\n", o.out.c_str(), ec.message().c_str());
    return kFailure;
  }
  bool all_ok = true;
  for (const am_shot::Scene& scene : am_shot::scenes()) {
    bool wanted = o.only.empty();
    for (const std::string& name : o.only) wanted = wanted || name == scene.name;
    if (wanted && !run_scene(scene, o.sources, o.out)) all_ok = false;
  }
  return all_ok ? 0 : 1;
}
