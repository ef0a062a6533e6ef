/*
 * Turns the argument list into one Options value, or ends the process with a message. A first scan
 * finds out whether --out-dir is present, because that decides if --png is followed by a name;
 * then a single left-to-right loop hands each argument to the helper that knows it. The helpers
 * share the loop's index and advance it when they consume a separate value. Rules that tie options
 * together wait until the loop is over, so they hold in whatever order the options were typed. No
 * file is opened here.
 */
#include "am_render_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "info_options.h"
#include "printable_name.h"
#include "raster.h"

namespace am_render {
namespace {

// The ranges and choices below are plain text, apart from the parsers that enforce them, so a
// changed limit such as kMaxRasterScale has to be changed here by hand.
constexpr char kUsage[] =
    "usage: am-render [--dump | --text | --png OUT.png [--font-width auto|8|9] [--scale N]\n"
    "                 [--aspect=auto|square|dos]] [--ice=auto|on|off] [--tall]\n"
    "                 [--colors=DEPTH] FILE\n"
    "       am-render --stdout [--dump | --text] FILE\n"
    "       am-render --out-dir DIR [--png | --text | --dump] [--tall] [--stdout] [-j N] FILE...\n"
    "       am-render --info [--json] FILE...\n"
    "       am-render --help | --version\n"
    "  --stdout     draw FILE as the application program shows a screen file\n"
    "               (standard output through the console's ANSI.SYS interpreter);\n"
    "               without it FILE is drawn by the viewer's own renderer\n"
    "  --dump       print the cells as hex (character byte, attribute byte)\n"
    "  --text       print the screen as UTF-8 in colour (the default)\n"
    "  --png        write the screen as a PNG, as the VGA drew it (OUT - : standard\n"
    "               output; a name that begins with - as --png=NAME or ./NAME), never\n"
    "               over the FILE drawn\n"
    "  --font-width auto|8|9  the PNG's cells 8 pixels wide or 9, as the VGA's 25-row\n"
    "               modes drew them (720x400 for 80x25); auto (the default): the letter\n"
    "               spacing of FILE's SAUCE record, else 8\n"
    "  --scale N    every pixel of the PNG a square of N (1-8, default 1)\n"
    "  --aspect=auto|square|dos  the PNG's pixels square, or its rows stretched by 1.35\n"
    "               as a VGA monitor showed the 400-line modes (dos: 400 rows become\n"
    "               540); auto (the default): dos when the record says legacy aspect\n"
    "  --ice=auto|on|off  the blink bit as the background's intensity (iCE colours:\n"
    "               backgrounds 8-15, nothing blinks), or as blink (off); auto (the\n"
    "               default): as FILE's SAUCE record says\n"
    "  --tall       put every row that scrolled off the top above the final screen\n"
    "  --colors=24bit|256|16  the colours of --text; by default those the terminal\n"
    "               has (TERM, COLORTERM) when standard output is one, else 24-bit\n"
    "  --out-dir DIR  draw every FILE into DIR as its base name plus .png, .txt or .dump\n"
    "               (a base name met again gets .2, .3 ... before that ending); a pack\n"
    "               (.zip, .7z, .rar, .lzh, a tar, .cab, .iso) has its art members\n"
    "               drawn into DIR/PACK/; ARJ packs cannot be read\n"
    "  -j N         draw N files at a time (default: one a core)\n"
    "  --info       print each FILE's SAUCE record (title, author, group, date, size,\n"
    "               types, flags, font, comments), or \"no SAUCE record\"; a pack's\n"
    "               art members one by one; with --out-dir, draw as well and write\n"
    "               DIR/index.json with each file's record and output name\n"
    "  --json       with --info: one JSON object a line\n"
    "A FILE - is standard input; PACK.zip/MEMBER is one member of a pack; after --\n"
    "every argument is a FILE.\n"
    "Exit status: 0 all drawn, 1 some files failed, 2 bad usage or nothing drawn.\n"
    "The fonts of --png are the IBM VGA and BIOS fonts of the Debian packages fonts-pc\n"
    "and fonts-pc-extra, else console-data's 8x16 font; AM_RENDER_FONT names another\n"
    "8x16 font (PSF or TrueType).\n";

constexpr cli::ProgramInfo kInfo{"am-render", kUsage};

// What the options' values are, for the messages.
constexpr char kFolderValue[] = "the folder to draw into";
constexpr char kDepthValue[] = "a colour depth (24bit, 256 or 16)";
constexpr char kJobsValue[] = "the number of files to draw at a time";
constexpr char kWidthValue[] = "the width of a cell in pixels (auto, 8 or 9)";
constexpr char kAspectValue[] = "an aspect (auto, square or dos)";
constexpr char kIceValue[] = "a choice of iCE colours (auto, on or off)";
constexpr char kScaleValue[] = "the side of a pixel (1 to 8)";

// One line on standard error: the mistake, and where the usage is.
[[noreturn]] void usage_error(const std::string& what) {
  // The message can quote raw argument text, so it passes through printable_name before it is
  // printed. Being [[noreturn]], this function lets the parsers below end on a call to it without
  // returning a value.
  std::fprintf(stderr, "am-render: %s; try --help\n", printable_name(what).c_str());
  std::exit(kNothingDone);
}

// An option, not a FILE or a value: "-" alone is standard input.
bool looks_like_option(const char* a) { return a[0] == '-' && a[1] != '\0'; }

// True when argv[i] is the option `name`, alone or as "name=value".
bool is_option(const char* arg, const char* name) {
  size_t n = std::strlen(name);
  // The character after the name must end the argument or be '=', so --pngx does not pass for
  // --png.
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

// The value of "--name=value" or "--name value" at argv[i] (moving i past it), or null when
// argv[i] is neither. A value of its own that looks like an option is a mistake ("--png
// --tall F" lost its PNG's name), never taken as the value; "--name=-x" gives one so.
// `wants` says what the value is, for the messages.
const char* option_value(const char* name, const char* wants, int argc, char** argv, int& i) {
  if (!is_option(argv[i], name)) return nullptr;
  const size_t n = std::strlen(name);
  // --scale=3 yields a pointer to the "3" inside argv itself; --scale= yields an empty string, not
  // null, so the callers see the option as matched and must refuse the emptiness themselves.
  if (argv[i][n] == '=') return argv[i] + n + 1;
  // The index now rests on the value, and the main loop's own increment steps past it. A lone - is
  // accepted as a value, which is how --png - names standard output.
  if (++i >= argc) usage_error(std::string(name) + " needs " + wants);
  if (looks_like_option(argv[i]))
    usage_error(std::string(name) + " needs " + wants + ", not the option " + argv[i]);
  return argv[i];
}

// A whole number from `low` to `high`, else the usage error `wrong`.
int parse_bounded(const char* v, long low, long high, const std::string& wrong) {
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // An empty string and trailing characters such as the x of 3x are refused by *v and *end. A
  // number too large for long comes back from strtol as LONG_MAX or LONG_MIN, which the range test
  // catches, so the cast to int loses nothing while low and high fit an int.
  if (!*v || *end || n < low || n > high) usage_error(wrong + ", not " + v);
  return static_cast<int>(n);
}

int parse_workers(const char* v) {
  return parse_bounded(v, 1, kMaxWorkers, "-j wants a number from 1 to " + std::to_string(kMaxWorkers));
}

console::ColourDepth parse_depth(const char* v) {
  if (std::strcmp(v, "24bit") == 0) return console::ColourDepth::truecolor;
  if (std::strcmp(v, "256") == 0) return console::ColourDepth::c256;
  if (std::strcmp(v, "16") == 0) return console::ColourDepth::c16;
  usage_error(std::string("--colors is 24bit, 256 or 16, not ") + v);
}

int parse_font_width(const char* v) {
  // auto maps to 0, which lies outside the accepted 8 to 9, so no typed number can be mistaken for
  // it.
  if (std::strcmp(v, "auto") == 0) return kFontWidthFromRecord;
  return parse_bounded(v, 8, 9, "--font-width is auto, 8 or 9");
}

PixelAspect parse_aspect(const char* v) {
  if (std::strcmp(v, "auto") == 0) return PixelAspect::automatic;
  if (std::strcmp(v, "square") == 0) return PixelAspect::square;
  if (std::strcmp(v, "dos") == 0) return PixelAspect::dos;
  usage_error(std::string("--aspect is auto, square or dos, not ") + v);
}

IceColours parse_ice(const char* v) {
  if (std::strcmp(v, "auto") == 0) return IceColours::automatic;
  if (std::strcmp(v, "on") == 0) return IceColours::on;
  if (std::strcmp(v, "off") == 0) return IceColours::off;
  usage_error(std::string("--ice is auto, on or off, not ") + v);
}

// The options of how the cells are drawn (--font-width, --scale, --aspect, --ice, --colors)
// at argv[i]; false when it is none of them.
bool take_look(Options& o, int argc, char** argv, int& i) {
  const char* v = nullptr;
  // option_value moves i only on a match, and a match ends the chain, so at most one value is
  // consumed per call. The given flags note that an option was typed even with its default value:
  // --scale 1 beside --text is still refused by check_forms.
  if ((v = option_value("--font-width", kWidthValue, argc, argv, i))) {
    o.look.font_width = parse_font_width(v), o.look_given = true;
  } else if ((v = option_value("--scale", kScaleValue, argc, argv, i))) {
    o.scale = parse_bounded(v, 1, console::kMaxRasterScale,
                            "--scale is a whole number from 1 to " +
                                std::to_string(console::kMaxRasterScale));
    o.look_given = true;
  } else if ((v = option_value("--aspect", kAspectValue, argc, argv, i))) {
    o.look.aspect = parse_aspect(v), o.aspect_given = true;
  } else if ((v = option_value("--ice", kIceValue, argc, argv, i))) {
    o.look.ice = parse_ice(v), o.ice_given = true;
  } else if ((v = option_value("--colors", kDepthValue, argc, argv, i))) {
    o.depth = parse_depth(v), o.depth_given = true;
  } else {
    return false;
  }
  return true;
}

// The checks across options, once all are read.
void check_forms(const Options& o, int outputs) {
  if (o.files.empty()) usage_error("no FILE given");
  // outputs counts occurrences, so --text given twice is refused too.
  if (outputs > 1) usage_error("choose one of --dump, --text and --png");
  if (o.as_stdout && (o.tall || o.output == Output::png))
    usage_error("--stdout prints with --dump or --text only");
  // Text is the default output, so --colors alone passes.
  if (o.depth_given && o.output != Output::text) usage_error("--colors goes with --text");
  if (o.look_given && o.output != Output::png) usage_error("--font-width and --scale go with --png");
  if (o.aspect_given && o.output != Output::png) usage_error("--aspect goes with --png");
  if (o.json && !o.info) usage_error("--json goes with --info");
  // Tested with outputs and the given flags, since o.output is text by default and cannot tell
  // whether a drawing was asked for.
  if (o.info && !o.to_dir &&
      (outputs > 0 || o.as_stdout || o.tall || o.depth_given || o.look_given ||
       o.aspect_given || o.ice_given))
    usage_error("--info prints records and draws nothing, unless with --out-dir");
  if (!o.to_dir && !o.info && o.files.size() > 1) usage_error("several FILEs need --out-dir");
  // -j accepts nothing below 1, so workers above 0 means it was typed.
  if (!o.to_dir && o.workers > 0) usage_error("-j goes with --out-dir");
  int stdin_files = 0;
  // Each comparison adds 0 or 1; a - after -- counts as well, because it lands in files like the
  // others.
  for (const std::string& f : o.files) stdin_files += f == "-";
  if (stdin_files > 1) usage_error("standard input (-) can be read only once");
}

// --png takes the name of its PNG only in the one-file form: true when the arguments hold
// --out-dir as an option (before any "--"; a value never looks like an option, so no value
// can be it).
bool collection_form(int argc, char** argv) {
  // In "--png --out-dir d a.ans" the --png comes first, so the main loop alone would learn of
  // --out-dir too late to know that no name follows.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (is_option(argv[i], "--out-dir")) return true;
  return false;
}

// --png at argv[i]: in the one-file form its PNG's name follows (or is given as --png=OUT).
void take_png(Options& o, int argc, char** argv, int& i) {
  o.output = Output::png;
  if (o.to_dir) {
    // is_option has matched already, so index 5, just past the five characters of --png, holds
    // either '=' or the terminator.
    if (argv[i][5] == '=') usage_error("--png takes no name with --out-dir (each FILE has its own)");
    return;
  }
  const char* v = option_value("--png", "the name of the PNG to write (or -)", argc, argv, i);
  // v cannot be null here, as the caller has matched the option; it can be empty, from --png= or
  // an empty argument.
  if (!*v) usage_error("--png needs the name of the PNG to write (or -)");
  o.png_path = v;
}

}  // namespace

Options parse_options(int argc, char** argv) {
  Options o;
  o.to_dir = collection_form(argc, argv);
  int outputs = 0;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = nullptr;
    // Files come first in the chain: once -- was seen, even --help is a file name, and a lone - is
    // one anywhere outside an option's value.
    if (only_files || !looks_like_option(a)) {
      o.files.push_back(a);
    } else if (std::strcmp(a, "--") == 0) {
      only_files = true;
    } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      std::exit(cli::print_help(kInfo));  // anywhere in the arguments, unlike the programs
    } else if (std::strcmp(a, "--version") == 0) {
      std::exit(cli::print_version(kInfo));
    } else if (std::strcmp(a, "--stdout") == 0) {
      o.as_stdout = true;
    } else if (std::strcmp(a, "--info") == 0) {
      o.info = true;
    } else if (std::strcmp(a, "--json") == 0) {
      o.json = true;
    } else if (std::strcmp(a, "--tall") == 0) {
      o.tall = true;
    } else if (std::strcmp(a, "--dump") == 0) {
      o.output = Output::dump, ++outputs;
    } else if (std::strcmp(a, "--text") == 0) {
      o.output = Output::text, ++outputs;
    } else if (is_option(a, "--png")) {
      take_png(o, argc, argv, i), ++outputs;
    } else if ((v = option_value("--out-dir", kFolderValue, argc, argv, i))) {
      if (!*v) usage_error(std::string("--out-dir needs ") + kFolderValue);
      // A repeated --out-dir replaces the earlier one.
      o.out_dir = v;
    } else if (take_look(o, argc, argv, i)) {
      // i may already have moved to the option's value; the loop goes on with the argument after
      // it.
      continue;
    } else if ((v = option_value("--jobs", kJobsValue, argc, argv, i)) ||
               (v = option_value("-j", kJobsValue, argc, argv, i))) {
      o.workers = parse_workers(v);
    } else if (std::strncmp(a, "-j", 2) == 0) {
      // Only the attached form gets here: -j8 passes "8". A bare -j and -j=8 were taken above, and
      // -jx is refused by parse_workers.
      o.workers = parse_workers(a + 2);
    } else {
      usage_error(std::string("unknown option ") + a);
    }
  }
  check_forms(o, outputs);
  return o;
}

}  // namespace am_render
