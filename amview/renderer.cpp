// The renderer's main loop: one ANSI art file drawn character by character at the
// configured speed, Escape checked between characters, line ends written as CR LF, then
// the key-wait marquee and the browser background. The escape sequences are in
// renderer_sequences.cpp, the marquee in renderer_marquee.cpp.
#include "dosfs_pack.h"
#include "video_memory.h"
#include "renderer_hooks.h"
#include "renderer_state.h"
#include "viewer.h"

namespace amview {

RenderHooks render_hooks;

namespace {

using namespace console::colour;
// Above this speed (a hand-written CONFIG may hold up to 65535 ms a character) the wait
// before a character is taken in slices of this many ms, with the key check after each:
// Escape then ends the drawing within a slice instead of a minute. At the speeds the
// editor gives (0-10) the wait is the one delay it always was.
constexpr uint16_t kEscapeWatchSliceMs = 50;

// The line after the report of a pack member that could not be read: why, when the pack
// tells (encrypted, a compression method not supported, damage found and where).
std::string read_advice(const RendererState& r, dosfs::DosError e) {
  if (!r.pack_member || e != dosfs::kDiskReadError) return std::string();
  return pack_fault_advice();
}

// Ends the program when the file's last read failed. A failed read shows as the end of the
// data (every look gives -1 from then on), so this is asked only at a line end.
void check_read(RendererState& r) {
  dosfs::DosError e = dosfs::text_error(r.file);
  if (e == dosfs::kOk) return;
  if (render_hooks.read_failed) render_hooks.read_failed(e);
  error_end(e, "read file \"" + r.name + "\"", read_advice(r, e));
}

// True when writing `c` now scrolls the screen up: a glyph in the bottom-right cell, or a
// line feed on the bottom row.
bool write_scrolls(int c) {
  const console::Screen& s = console::video_memory();
  if (c == '\n') return s.cursor_y == s.rows;
  if (c == '\r' || c == '\b' || c == '\a') return false;
  return s.cursor_y == s.rows && s.cursor_x == s.cols;
}

// The key check before every character: a key waiting is read; true when it is Escape.
// Any other code is dropped, and the two codes of an extended key fall on two steps.
bool escape_pressed() {
  if (!console::kbhit()) return false;
  return console::getch() == kEscapeChar;
}

// The wait before a character. A slow one runs in slices that add up to the same deadline
// (the console chains delays) and ends early when a key waits: the key stays queued for
// the check before the next character, so an Escape pressed during the wait ends the
// drawing within a slice, as if it had been pressed between the two characters.
void wait_before_char(uint16_t speed) {
  if (speed == 0) return;  // delay(0) would change nothing
  if (speed <= kEscapeWatchSliceMs) {
    console::delay(speed);
    return;
  }
  for (unsigned left = speed; left > 0;) {
    unsigned slice = left < kEscapeWatchSliceMs ? left : kEscapeWatchSliceMs;
    console::delay(slice);
    left -= slice;
    if (left > 0 && console::kbhit()) return;
  }
}

// One character of the file: an ESC starts a sequence; anything else waits `speed` ms and
// is written. At a line end the read gives nothing, and the delay still takes place.
void draw_next(RendererState& r, uint16_t speed) {
  int c;
  bool got = read_char(r, c);
  if (got && c == kEscapeChar) {
    interpret_escape(r);
    return;
  }
  wait_before_char(speed);
  if (got) write_char(c);
}

// The line-end check after every step: at a CR, a Ctrl-Z or the end of the data, the CR
// and an LF behind it are taken (a Ctrl-Z never is) and CR LF is written. True when the
// file is finished.
bool line_end_check(RendererState& r) {
  if (!dosfs::text_at_line_end(r.file)) return false;
  check_read(r);
  dosfs::text_skip_line_end(r.file);
  write_char('\r');
  write_char('\n');
  bool finished = dosfs::text_at_end(r.file);
  check_read(r);
  return finished;
}

// After the last line end: the marquee, then mode 3 and the browser's frame.
void finish(RendererState& r) {
  if (render_hooks.drawn) render_hooks.drawn(console::video_memory());
  dosfs::text_close(r.file);
  console::gotoxy(1, console::wherey());
  console::textcolor(kLightGrey);
  console::textbackground(kBlack);
  key_wait_marquee();
  console::textmode(kViewMode);
  draw_browser_background();
}

}  // namespace

bool read_char(RendererState& r, int& c) {
  if (dosfs::text_at_line_end(r.file)) {
    check_read(r);
    return false;
  }
  c = dosfs::text_get(r.file);
  return true;
}

void write_char(int c) {
  if (render_hooks.before_scroll && write_scrolls(c))
    render_hooks.before_scroll(console::video_memory());
  console::putch(c);
}

dosfs::DosError listed_file_open(dosfs::TextReader& r, const std::string& name,
                                 const ListedFile& file) {
  if (!file.pack.empty())
    return dosfs::text_open_member(r, file.pack, file.member_path, file.member_index, file.read);
  return dosfs::text_open(r, file.host_path.empty() ? name : file.host_path);
}

void render_file(const std::string& name, uint16_t speed, int mode,
                 const std::string& host_path) {
  ListedFile file;
  file.host_path = host_path;
  render_file(name, speed, mode, file);
}

// Draws the file `name` in text mode `mode`, `speed` ms before each character; returns
// after the marquee, or at once on Escape with the picture left as it stands (no line end,
// no marquee, mode and attribute as the file left them). A pack member is read straight
// from the pack, a block at a time, through the same reader as a file.
void render_file(const std::string& name, uint16_t speed, int mode, const ListedFile& file) {
  console::textmode(mode);
  RendererState r;
  r.name = name;
  r.pack_member = !file.pack.empty();
  dosfs::DosError e = listed_file_open(r.file, name, file);
  if (e != dosfs::kOk) error_end(e, "open file \"" + name + "\"", read_advice(r, e));
  for (;;) {
    if (escape_pressed()) {
      dosfs::text_close(r.file);
      return;
    }
    draw_next(r, speed);
    if (line_end_check(r)) break;
  }
  finish(r);
}

}  // namespace amview
