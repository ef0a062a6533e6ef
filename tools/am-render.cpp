// am-render: the command line. See am-render.h for what each form draws.
#include "am-render.h"

#include <cstdlib>
#include <cstring>

namespace {

// Exit status for bad usage and for a failed font load, drawing or write alike; success and --help
// exit with 0.
constexpr int kFailure = 2;
constexpr char kUsage[] =
    "usage: am-render --stdout [--dump | --text] FILE\n"
    "       am-render [--dump | --text | --png OUT.png] [--tall] FILE\n"
    "  --stdout  draw FILE as the application program shows a screen file\n"
    "            (standard output through the console's ANSI.SYS interpreter);\n"
    "            without it FILE is drawn by the viewer's own renderer\n"
    "  --dump    print the cells as hex (character byte, attribute byte)\n"
    "  --text    print the screen as UTF-8 with 24-bit colours (the default)\n"
    "  --png     write the screen as a PNG, 8x16 pixels a cell\n"
    "  --tall    put every row that scrolled off the top above the final screen\n"
    "The font for --png is read from AM_RENDER_FONT, or else\n"
    "/usr/share/consolefonts/default8x16.psf.gz (Debian package console-data).\n";

enum class Output { text, dump, png };

struct Options {
  bool as_stdout = false;
  bool tall = false;
  Output output = Output::text;
  // Filled only together with Output::png, so it is empty for the other two forms.
  std::string png_path;
  std::string file;
};

[[noreturn]] void usage_error(const char* what) {
  std::fprintf(stderr, "am-render: %s\n%s", what, kUsage);
  std::exit(kFailure);
}

// Reads the arguments; any mistake ends with the usage on standard error.
Options parse(int argc, char** argv) {
  Options o;
  // Counts the output options as they are met. Repeats count too: `--dump --dump` gives 2 and is
  // refused, while 0 leaves the default, text.
  int outputs = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--stdout") == 0) {
      o.as_stdout = true;
    } else if (std::strcmp(a, "--tall") == 0) {
      o.tall = true;
    } else if (std::strcmp(a, "--dump") == 0) {
      o.output = Output::dump;
      ++outputs;
    } else if (std::strcmp(a, "--text") == 0) {
      o.output = Output::text;
      ++outputs;
    } else if (std::strcmp(a, "--png") == 0) {
      // Stepping i here keeps the loop from taking the PNG's name for an option or for FILE.
      if (++i >= argc) usage_error("--png needs the name of the PNG to write");
      o.output = Output::png;
      o.png_path = argv[i];
      ++outputs;
    } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a[0] == '-' && a[1] != '\0') {
      // A lone "-" does not come here, since its second character is the terminator; it is taken
      // as a file name.
      usage_error((std::string("unknown option ") + a).c_str());
    } else if (!o.file.empty()) {
      usage_error("only one FILE, please");
    } else {
      o.file = a;
    }
  }
  // These checks wait until the loop is over, so that options and FILE may come in any order. An
  // empty argument leaves o.file empty and is refused here as well.
  if (o.file.empty()) usage_error("no FILE given");
  if (outputs > 1) usage_error("choose one of --dump, --text and --png");
  if (o.as_stdout && (o.tall || o.output == Output::png))
    usage_error("--stdout prints with --dump or --text only");
  return o;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "am-render: %s\n", what.c_str());
  std::exit(kFailure);
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  // The font first, so a missing one costs no drawing.
  static uint8_t glyphs[am_render::kFontBytes];
  std::string error;
  if (o.output == Output::png) {
    // A variable that is set but empty counts as unset. The other forms skip the font altogether,
    // so they work without one installed.
    const char* font = std::getenv("AM_RENDER_FONT");
    if (!am_render::load_vga_font(font && *font ? font : am_render::kDefaultFont, glyphs, error))
      fail(error);
  }
  am_render::Picture picture;
  // draw_as_stdout takes no tall argument; parse has already refused --tall together with
  // --stdout.
  bool drawn = o.as_stdout ? am_render::draw_as_stdout(o.file, picture, error)
                           : am_render::draw_as_viewer(o.file, o.tall, picture, error);
  if (!drawn) fail(error);
  switch (o.output) {
    case Output::dump: am_render::print_dump(picture, stdout); break;
    case Output::text: am_render::print_text(picture, stdout); break;
    case Output::png:
      // Here glyphs is sure to be filled: the same test of o.output loaded the font above, or the
      // program ended.
      if (!am_render::write_picture_png(picture, glyphs, o.png_path, error)) fail(error);
      break;
  }
  // Printed cells may still sit in the buffer, and a full disk or closed output may show only now.
  // Without this test such a loss would end with status 0.
  if (std::fflush(stdout) != 0) fail("cannot write to standard output");
  return 0;
}
