// am-render's command line: the forms it takes, and what they ask for.
#pragma once

#include <string>
#include <vector>

#include "vga_palette.h"

namespace am_render {

constexpr int kAllDone = 0, kSomeFailed = 1, kNothingDone = 2;  // the exit statuses
constexpr int kMaxWorkers = 256;  // the most -j takes, and the most workers that ever run

enum class Output { text, dump, png };

// --ice: bright backgrounds as the file's SAUCE record says, always, or never (blinking
// cells, shown in their visible phase).
enum class IceColours { automatic, on, off };
// --aspect: a PNG's pixels as the record says (its legacy aspect: as a DOS monitor
// showed them), square, or stretched to the 4:3 picture of a VGA monitor.
enum class PixelAspect { automatic, square, dos };
constexpr int kFontWidthFromRecord = 0;  // --font-width auto

// What the SAUCE record may decide, as the command line asks for it.
struct LookChoices {
  IceColours ice = IceColours::automatic;
  int font_width = kFontWidthFromRecord;  // else 8 or 9
  PixelAspect aspect = PixelAspect::automatic;
};

struct Options {
  bool as_stdout = false;      // draw as the application program's standard output
  bool tall = false;
  Output output = Output::text;
  std::string png_path;        // --png OUT in the one-file form; "-" is standard output
  bool to_dir = false;         // --out-dir: every FILE into out_dir
  std::string out_dir;
  int workers = 0;             // -j N; 0: one a core
  LookChoices look;            // --ice, --font-width, --aspect
  int scale = 1;               // --scale: every PNG pixel a square of this side
  bool look_given = false;     // --font-width or --scale
  bool aspect_given = false;   // --aspect
  bool ice_given = false;      // --ice
  bool depth_given = false;    // --colors
  console::ColourDepth depth = console::ColourDepth::truecolor;
  bool info = false;           // --info: the files' SAUCE records
  bool json = false;           // --json: those as JSON lines
  std::vector<std::string> files;  // "-" is standard input
};

// Reads the arguments. --help and --version print and exit 0; a mistake prints one line
// on standard error (what is wrong; try --help) and exits with kNothingDone. An option
// means the same wherever it stands, up to "--", after which every argument is a FILE.
Options parse_options(int argc, char** argv);

}  // namespace am_render
