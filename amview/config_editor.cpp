// The configuration editor: the one screen on which the three settings are shown and
// changed, and (at first start, or when the user says so) written to CONFIG. The live
// settings change in place as each input is accepted; there is no working copy, so a "no"
// at the save question keeps the new values for the rest of the run.
#include <cstdio>
#include <string>

#include "viewer.h"

namespace amview {
namespace {

constexpr int kStreamColumn = 1, kStreamRow = 2;  // ConfigScreenStream is drawn from here
constexpr int kCurrentDirColumn = 38, kCurrentDirRow = 8;
constexpr int kCurrentMaskColumn = 38, kCurrentMaskRow = 10;
constexpr int kCurrentSpeedColumn = 40, kCurrentSpeedRow = 12;
constexpr int kInputColumn = 39;
constexpr int kDirInputRow = 9, kMaskInputRow = 11, kSpeedInputRow = 13;
constexpr int kQuestionColumn = 30, kQuestionRow = 20;
constexpr int kNoticeColumn = 1, kNoticeRow = 16;  // below the box, above the question
constexpr size_t kSpeedLineMax = 255;  // read_line gives at most 126 of them anyway
constexpr int kMaxSpeed = 10;
constexpr int kLastShownColumn = 79;   // a shown value stops before column 80: no wrap
constexpr char kShortenedMark[] = "...";  // code page 437 has no ellipsis glyph
using namespace console::colour;
// A directory CONFIG cannot hold as it is (a line end in it, or longer than the reader
// takes) is never written: it would read back as another directory or another setting.
constexpr char kStartDirectoryNotice[] =
    "CONFIG cannot hold this path; an empty line stands for the start directory.";
constexpr char kRefusedNotice[] =
    "CONFIG cannot hold this path (a line end, or too long); the old one is kept.";
static_assert(sizeof kStartDirectoryNotice - 1 <= 80 && sizeof kRefusedNotice - 1 <= 80,
              "a notice fits on its row");

// Writes `text` at (x, y); a value longer than the room up to column 79 is shown by its
// end behind "...", so it never wraps into the rows of the box below.
void write_fitted(int x, int y, const std::string& text) {
  size_t room = static_cast<size_t>(kLastShownColumn - x + 1);
  console::gotoxy(x, y);
  if (text.size() <= room) {
    console::cwrite(text.data(), text.size());
    return;
  }
  size_t mark = sizeof kShortenedMark - 1;
  size_t tail = room - mark;
  console::cwrite(kShortenedMark, mark);
  console::cwrite(text.data() + text.size() - tail, tail);
}

// The speed as it is shown and typed: decimal, no leading blanks or zeros.
std::string speed_text(int16_t speed) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%d", speed);
  return buf;
}

// The speed a typed line stands for: exactly one of "0" to "10", else -1.
int parse_speed(const std::string& line) {
  for (int n = 0; n <= kMaxSpeed; ++n)
    if (line == speed_text(static_cast<int16_t>(n))) return n;
  return -1;
}

// The directory as the screen shows it: a host path's characters as their code page 437
// glyphs ("café", not its UTF-8 bytes), and a control character or what is not UTF-8
// escaped byte for byte, so nothing in it acts on the terminal (a BEL rings none).
std::string shown_directory(const std::string& host_path) {
  return dosfs::host_text_shown_cp437(host_path);
}

// The mask as the screen shows it. It is code page 437 text as typed (0x82 is its "é"),
// so each byte stays its glyph; only a control byte, which cwrite would act on, is shown
// as the text \xNN, in the directory's form.
std::string shown_mask(const std::string& mask) { return dosfs::cp437_text_shown(mask); }

// A line below the box, light red on black, in the colours the input had before.
void show_notice(const char* text) {
  console::TextAttribute input = console::text_attribute();
  console::textcolor(kLightRed);
  console::textbackground(kBlack);
  console::gotoxy(kNoticeColumn, kNoticeRow);
  console::cputs(text);
  console::set_text_attribute(input);
}

// Shows the values the editor was entered with, magenta on black.
void show_current_values() {
  console::textbackground(kBlack);
  console::textcolor(kMagenta);
  write_fitted(kCurrentDirColumn, kCurrentDirRow, shown_directory(viewer_config.directory));
  write_fitted(kCurrentMaskColumn, kCurrentMaskRow, shown_mask(viewer_config.mask));
  write_fitted(kCurrentSpeedColumn, kCurrentSpeedRow, speed_text(viewer_config.speed));
}

// The directory input: an empty line keeps the setting and shows it in the field. The
// setting holds a whole path (the longest line read_line gives); it is never cut. The
// typed code page 437 characters are stored as the host's UTF-8 ("café" as the host
// names it). A directory CONFIG cannot hold is refused with a notice; the start directory
// itself (the default at first start) is then held as the empty line that stands for it.
void edit_directory() {
  console::gotoxy(kInputColumn, kDirInputRow);
  std::string line = console::read_line(kMaxDirectory);
  std::string previous = viewer_config.directory;
  if (line.empty())
    write_fitted(kInputColumn, kDirInputRow, shown_directory(viewer_config.directory));
  else
    viewer_config.directory = dosfs::host_text_from_cp437(line);
  if (setting_storable(viewer_config.directory, kMaxConfigDirectory)) return;
  if (viewer_config.directory == start_directory) {
    viewer_config.directory.clear();
    show_notice(kStartDirectoryNotice);
    return;
  }
  viewer_config.directory = setting_storable(previous, kMaxConfigDirectory) ? previous : "";
  show_notice(kRefusedNotice);
}

// The file mask input: an empty line keeps it; a longer line is cut to 12 characters.
void edit_mask() {
  console::gotoxy(kInputColumn, kMaskInputRow);
  std::string line = console::read_line(kMaxMask);
  if (line.empty())
    write_fitted(kInputColumn, kMaskInputRow, shown_mask(viewer_config.mask));
  else
    viewer_config.mask = line;
}

// The speed input: only "0" to "10" change it; anything else is ignored without a word and
// stays on the screen as typed.
void edit_speed() {
  console::gotoxy(kInputColumn, kSpeedInputRow);
  std::string line = console::read_line(kSpeedLineMax);
  if (line.empty()) {
    write_fitted(kInputColumn, kSpeedInputRow, speed_text(viewer_config.speed));
    return;
  }
  int speed = parse_speed(line);
  if (speed >= 0) viewer_config.speed = static_cast<int16_t>(speed);
}

// The save question of edit mode: Y or y saves. One getch only, so an extended key counts
// as no and leaves its scan code for the next read (the browser's).
void ask_and_save() {
  console::gotoxy(kQuestionColumn, kQuestionRow);
  console::cputs("Save Changes To File?");
  if (dosfs::ascii_upper(static_cast<char>(console::getch())) == 'Y') write_config();
}

}  // namespace

// Shows the settings, takes the three inputs and writes CONFIG: at once in create mode,
// after the save question in edit mode.
void edit_config(ConfigEditMode mode) {
  show_cursor();  // visible for the whole editor
  console::textbackground(kBlack);
  decode_screen_stream(ConfigScreenStream, static_cast<uint16_t>(kConfigScreenStreamBytes),
                       kStreamColumn, kStreamRow);
  show_current_values();
  console::textbackground(kBlue);
  console::textcolor(kWhite);
  edit_directory();
  edit_mask();
  edit_speed();
  console::textcolor(kLightRed);
  console::textbackground(kBlack);
  if (mode == ConfigEditMode::edit)
    ask_and_save();
  else
    write_config();
  // The cursor stays visible and the attribute light red on black: the callers set what
  // they need when they next draw.
  console::textbackground(kBlack);
}

}  // namespace amview
