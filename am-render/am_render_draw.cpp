// The two drawings am-render can make: the viewer's (render_file) and the application
// program's (standard output through the console's ANSI.SYS interpreter). Both on a
// headless screen with a virtual clock, so no delay costs any time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "am_proj.h"
#include "am_render.h"
#include "dosfs.h"
#include "dosfs_pack.h"
#include "headless.h"
#include "renderer_hooks.h"
#include "safe_output.h"
#include "viewer.h"

namespace am_render {
namespace {

constexpr uint8_t kPadCell[2] = {' ', console::kLightGreyOnBlack};

// What the hooks of render_file collect.
struct Capture {
  std::deque<std::vector<uint8_t>> scrolled;  // rows that went off the top, oldest first
  bool dropped = false;                        // more than kMaxTallRows went off
  console::Screen drawn;                       // the screen after the last line end
  bool have_drawn = false;
};
Capture capture;

// Keeps row 1, which is about to scroll off the top.
void keep_top_row(const console::Screen& s) {
  const uint8_t* row = console::cell_at(s, 1, 1);
  capture.scrolled.emplace_back(row, row + s.cols * 2);
  if (capture.scrolled.size() > kMaxTallRows) {
    capture.scrolled.pop_front();
    capture.dropped = true;
  }
}

void keep_drawn(const console::Screen& s) {
  capture.drawn = s;
  capture.have_drawn = true;
}

}  // namespace

namespace {

constexpr char kPackDamaged[] = "the pack is damaged or not a zip";

// What is wrong with the host file `path` (a FILE, or the pack a member path goes
// through) in the host's own words, or "" when it is a regular file that opens.
std::string host_file_fault(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  return "";
}

}  // namespace

std::string host_file_of(const std::string& path) {
  std::string host, pack, member;
  if (dosfs::resolve_name(path, host) != dosfs::kOk) host = path;
  return dosfs::pack_split_path(host, pack, member) ? pack : host;
}

std::string read_failure_text(const std::string& path, int e) {
  const std::string host = host_file_of(path);
  const std::string fault = host_file_fault(host);
  if (!fault.empty()) return fault;
  const bool in_pack = dosfs::is_pack_path(host);
  if (in_pack && e == dosfs::kAccessDenied) return "not a plain member (a folder or a link)";
  if (in_pack && e == dosfs::kDiskReadError) {
    // A pack member's fault says what it is: "encrypted", "compression method N is not
    // supported", a checksum or size that does not hold.
    const std::string why = dosfs::pack_fault_text(dosfs::pack_last_fault());
    return why.empty() ? kPackDamaged : why;
  }
  return safe_output::dos_error_words(e);
}

namespace {

// What `src` stands for, as the viewer's list gives an entry: the member of the pack its
// path goes through, read through src.members; else the file its DOS name finds.
amview::ListedFile listed_file_of(const Source& src) {
  amview::ListedFile file;
  std::string host;
  if (dosfs::resolve_name(src.path, host) == dosfs::kOk &&
      dosfs::pack_split_path(host, file.pack, file.member_path)) {
    file.member_index = src.member_index;
    file.read = src.members;
  }
  return file;
}

// Opens `file` as the drawing will; a clear message when it cannot be read.
bool check_readable(const Source& src, const amview::ListedFile& file, const std::string& shown,
                    dosfs::TextReader& r, std::string& error) {
  dosfs::DosError e = amview::listed_file_open(r, src.path, file);
  if (e == dosfs::kOk) return true;
  error = "cannot read " + shown + ": " + read_failure_text(src.path, e);
  return false;
}

}  // namespace

bool open_source(const Source& src, const std::string& shown, dosfs::TextReader& r,
                 std::string& error) {
  return check_readable(src, listed_file_of(src), shown, r, error);
}

namespace {

// After the drawing of a member read through a bound: the rest of it is read, to the
// bound, so that a checksum or size that does not hold fails it; `out` tells whether the
// bound cut it short.
bool read_member_rest(const Source& src, const amview::ListedFile& file,
                      const std::string& shown, Picture& out, std::string& error) {
  if (file.pack.empty() || file.read == nullptr) return true;
  const dosfs::DosError rest = dosfs::member_read_rest(*file.read);
  if (rest != dosfs::kOk) {
    error = "cannot read " + shown + ": " + read_failure_text(src.path, rest);
    return false;
  }
  out.member_cut = file.read->cut;
  return true;
}

// Appends one row of `width` cells to the picture, cut or padded to the picture's width.
void append_row(Picture& p, const uint8_t* cells, int width) {
  for (int x = 0; x < p.cols; ++x) {
    const uint8_t* c = x < width ? cells + x * 2 : kPadCell;
    p.cells.push_back(c[0]);
    p.cells.push_back(c[1]);
  }
  ++p.rows;
}

// The picture of screen `s`, with `history` rows above it.
void picture_of(const console::Screen& s, const std::deque<std::vector<uint8_t>>& history,
                Picture& out) {
  out = Picture{};
  out.cols = s.cols;
  const console::RasterScreen drawn = console::raster_screen_of(s);
  out.short_font = drawn.short_font;
  out.double_width = drawn.double_width;
  for (const auto& row : history) append_row(out, row.data(), static_cast<int>(row.size() / 2));
  for (int y = 1; y <= s.rows; ++y) append_row(out, console::cell_at(s, 1, y), s.cols);
  out.cursor_x = s.cursor_x;
  out.cursor_y = s.cursor_y + static_cast<int>(history.size());
}

}  // namespace

bool draw_as_viewer(const Source& src, const std::string& shown, bool tall,
                    void (*on_read_error)(int dos_error), Picture& out, std::string& error) {
  const amview::ListedFile file = listed_file_of(src);
  {
    dosfs::TextReader r;
    if (!check_readable(src, file, shown, r, error)) return false;
  }
  console::console_open_headless();  // no keys: the marquee ends after its first frame
  capture = Capture{};
  amview::render_hooks.before_scroll = tall ? keep_top_row : nullptr;
  amview::render_hooks.drawn = keep_drawn;
  amview::render_hooks.read_failed = on_read_error;
  amview::render_file(src.path, 0, amview::kViewMode, file);
  amview::render_hooks = amview::RenderHooks{};
  if (!capture.have_drawn) {
    error = "the drawing of " + shown + " did not finish";
    return false;
  }
  picture_of(capture.drawn, capture.scrolled, out);
  out.rows_dropped = capture.dropped;
  capture = Capture{};  // the rows kept are copied: give their memory back for the next file
  return read_member_rest(src, file, shown, out, error);
}

bool draw_as_stdout(const Source& src, const std::string& shown, Picture& out,
                    std::string& error) {
  const amview::ListedFile file = listed_file_of(src);
  dosfs::TextReader r;
  if (!check_readable(src, file, shown, r, error)) return false;
  console::HeadlessOptions options;
  options.stdout_is_screen = true;
  console::console_open_headless(console::KeyScript{}, options);
  am_proj::stream_screen(r);
  if (dosfs::text_error(r) != dosfs::kOk) {
    error = "cannot read " + shown + ": " + read_failure_text(src.path, dosfs::text_error(r));
    return false;
  }
  picture_of(console::video_memory(), {}, out);
  return read_member_rest(src, file, shown, out, error);
}

}  // namespace am_render
