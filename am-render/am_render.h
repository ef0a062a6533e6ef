// am-render: draws a file as the viewer or the console's standard output would and prints
// the screen it leaves, as a cell dump, as coloured UTF-8 or as a PNG.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "raster.h"
#include "vga_palette.h"

namespace dosfs {
struct MemberRead;  // dosfs_pack.h
struct TextReader;  // dosfs.h
}

namespace am_render {

// With --tall, at most this many rows that scrolled off are kept (the last ones), so no
// file can make the tool take memory without bound.
constexpr size_t kMaxTallRows = 100000;

// What is printed: rows of (character, attribute) cells, the rows that scrolled off first
// when --tall asked for them, and the cursor in those rows' coordinates.
struct Picture {
  int cols = 80;
  int rows = 0;
  std::vector<uint8_t> cells;  // rows * cols * 2 bytes
  int cursor_x = 1, cursor_y = 1;
  bool short_font = false, double_width = false;  // as the screen's mode drew its cells
  bool rows_dropped = false;  // --tall kept only the last kMaxTallRows rows that scrolled off
  bool member_cut = false;    // a pack member held more than its bound: only that is drawn
  // The blink bit as the background's intensity (iCE colours): backgrounds 8-15, no blink.
  bool bright_backgrounds = false;
};

// What is drawn: `path` (a FILE as given, or a pack's member as PACK/MEMBER), and when it
// is a member, the entry of the pack's listing it was planned from (UINT64_MAX: the first
// member of that name) and the bounded read its bytes come through, which the caller keeps
// from member to member.
struct Source {
  std::string path;
  uint64_t member_index = UINT64_MAX;
  dosfs::MemberRead* members = nullptr;
};

// The viewer's drawing: render_file on a headless screen with a virtual clock, the screen
// as the file left it after its last line end (before the marquee). `tall`: the rows that
// scrolled off the top come first. Messages name the file as `shown` (already printable).
// A read error in the middle of the file ends the process through `on_read_error`, which
// must not return (the renderer would end the program its own way). A member is read to
// its end (or its bound) after the drawing, so that damage found only there fails it.
bool draw_as_viewer(const Source& src, const std::string& shown, bool tall,
                    void (*on_read_error)(int dos_error), Picture& out, std::string& error);
// The application program's drawing: the file read as C text in pieces of 199 and written
// to standard output on a headless 80x25 screen.
bool draw_as_stdout(const Source& src, const std::string& shown, Picture& out,
                    std::string& error);
// Opens `src` for reading as the drawings do (a member through src.members); false with
// "cannot read SHOWN: why" in `error`.
bool open_source(const Source& src, const std::string& shown, dosfs::TextReader& r,
                 std::string& error);
// The host file the FILE `path` reads: the file its DOS name opens (in another case, or
// through an alias), or for a member path the pack it goes through.
std::string host_file_of(const std::string& path);
// Why `path` (a FILE, a pack, or a member through its pack) could not be read, given the
// DOS error the file services gave: the host's words for what the host says is wrong with
// the file ("No such file or directory", "Is a directory", "Permission denied"), else the
// error's ("Input/output error"; in a pack, a missing member or damage).
std::string read_failure_text(const std::string& path, int dos_error);

// "screen COLS ROWS" (and " ice" when the picture has bright backgrounds), a line of hex
// cells per row, the attribute bytes as the file set them, "cursor X Y".
void print_dump(const Picture& p, FILE* out);
// UTF-8 glyphs with colour escapes at depth `depth`, a line per row, reset at each row's
// end; bright backgrounds as their colours, else the blink bit as SGR blink.
void print_text(const Picture& p, console::ColourDepth depth, FILE* out);

// The rows of a picture `height` pixels high stretched by 1.35 in whole pixel rows, as a
// VGA monitor showed its 400-line modes on a 4:3 screen (400 rows become 540).
int dos_aspect_height(int height);

// How a PNG is drawn: the console's raster with its fonts, 8 or 9 pixels a cell's width,
// every pixel a square of `scale`, its rows stretched to the DOS aspect or not.
struct PngLook {
  const console::RasterFonts* fonts = nullptr;
  int font_width = 8;
  int scale = 1;
  bool dos_aspect = false;
};
// The fonts of --png and am-shot: the raster's own, or the 8x16 font AM_RENDER_FONT names.
bool load_png_fonts(console::RasterFonts& fonts, std::string& error);
// Writes the picture as a PNG through the console's raster, in the VGA palette; blink
// shown steady (or bright backgrounds), no cursor; with the DOS aspect every pixel row
// is repeated once or twice, the doubled ones spread evenly.
bool write_picture_png(const Picture& p, const PngLook& look, FILE* out, std::string& error);
// The same into the file `path`, whole or not at all (safe_output.h).
bool write_picture_png_file(const Picture& p, const PngLook& look, const std::string& path,
                            std::string& error);

}  // namespace am_render
