// The frame of the viewer: the start-up in its order, the settings and their file CONFIG,
// the browse/view loop, and the two ways the program ends by itself (exit_viewer on
// Escape in the browser, error_end on a failed file, directory or memory operation).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dosfs_pack.h"
#include "video_memory.h"  // the screen's bright backgrounds while a piece is shown
#include "viewer.h"

namespace amview {

ViewerConfig viewer_config;
std::string start_directory;
std::string search_pack;
std::string cut_pack_notice;

namespace {

constexpr char kConfigName[] = "CONFIG";   // the reader's and the writer's name alike
constexpr char kDefaultMask[] = "*.ANS";
constexpr int kNoMemoryError = 203;
using namespace console::colour;

constexpr char kTitleLine[] = "The AM Ansi Viewer v1.0\r\n";
constexpr char kCreditLine[] = "Another ZUK production\r\n";
constexpr char kNoConfigLine[] = "Config File Not Found.  Creating New One...\r\n";
constexpr char kBanner[] = "Thanks for using an AM program by ZUK!";
// After the report when the saved directory locks the user out at every start.
constexpr char kLockedOutAdvice[] =
    "The directory in CONFIG cannot be entered: edit line 1 of ";
constexpr char kLockedOutAdviceEnd[] = ", or delete that file to run the set-up again.\r\n";
// After the report when something that is not a file stands where CONFIG goes: the set-up
// could never write one there, so every start would ask for the settings again.
constexpr char kInTheWayAdviceEnd[] = " out of the way to run the set-up again.\r\n";
// The one line for a CONFIG saved as UTF-16, which would read as no settings at all.
constexpr char kUtf16Message[] =
    "CONFIG is saved as UTF-16 (\"Unicode\"), which the viewer cannot read: save ";
constexpr char kUtf16MessageEnd[] =
    " as plain text (ANSI or UTF-8), or delete it to run the set-up again.\r\n";
constexpr int kUtf16ExitCode = dosfs::kInvalidData;

dosfs::HeldDirectory held_start;  // the start directory itself, entered again through it
uint8_t* file_list = nullptr;  // the one FileList block, from start-up to exit_viewer
int16_t file_count = 0;
int16_t selection = 1;

// The terminal restored, the notice of a pack cut short to standard error, where it
// stays after the end whatever the screen showed.
void write_cut_pack_notice() {
  if (cut_pack_notice.empty()) return;
  console::console_restore();
  std::fputs(cut_pack_notice.c_str(), stderr);
  std::fflush(stderr);
}

// `text` on standard output after the terminal is restored (and the notice of a pack cut
// short on standard error), the saver's hooks off first; exit code n.
[[noreturn]] void end_with_text(int n, const std::string& text) {
  if (saver_hooks_installed()) remove_saver_hooks();
  write_cut_pack_notice();
  console::console_end(n, text);
}

// "Runtime error NNN at PLACE." and, when given, a line of advice, after the terminal is
// restored; exit code n. Every byte of the place that is not printable UTF-8 is shown as
// \xNN, so nothing from a name or a setting ever acts on the terminal.
[[noreturn]] void end_with_report(int n, const std::string& where, const std::string& advice) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", n);
  end_with_text(n, std::string("Runtime error ") + number + " at " +
                       dosfs::host_text_escaped(where) + ".\r\n" + advice);
}

// The name CONFIG has in the current directory: the file the reader finds (one found as
// "config" is that file), or CONFIG for a new one.
std::string config_host_name() {
  std::string host;
  return dosfs::resolve_name(kConfigName, host) == dosfs::kOk ? host : kConfigName;
}

// The place of a failure on a named file or directory: `operation "name"`.
std::string place(const char* operation, const std::string& name) {
  return std::string(operation) + " \"" + name + "\"";
}

// The whole path of CONFIG in the start directory, for the advice after a report.
std::string config_path() {
  const std::string& dir = start_directory;
  return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + config_host_name();
}

// The quoted whole path of CONFIG, escaped for a line of advice.
std::string quoted_config_path() { return dosfs::host_text_escaped("\"" + config_path() + "\""); }

// The directory setting made current: a folder itself, or the folder of a pack, which is
// then search_pack. A missing pack is not a pack, so it fails as a missing folder (3).
dosfs::DosError enter_directory(const std::string& setting) {
  const std::string dir = home_expanded(setting);
  if (!dosfs::is_pack_path(dir)) {
    search_pack.clear();
    return dosfs::change_directory(dir);
  }
  size_t slash = dir.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
  dosfs::DosError e = dosfs::change_directory(folder);
  if (e == dosfs::kOk) search_pack = dir.substr(folder.size());
  return e;
}

// Ends the program when the last read of CONFIG failed.
void check_config_read(dosfs::TextReader& file) {
  dosfs::DosError e = dosfs::text_error(file);
  if (e != dosfs::kOk) error_end(e, place("read file", kConfigName));
}

// One setting line: its characters before the line end (CR LF, CR or LF), at most `max`;
// the rest of the line and its line end are skipped.
std::string read_setting_line(dosfs::TextReader& file, size_t max) {
  std::string value = dosfs::text_read_setting(file, max);
  dosfs::text_skip_setting_line(file);
  check_config_read(file);
  return value;
}

// The start-up's title and credit lines, cleared away at once.
void show_start_lines() {
  console::textbackground(kBlack);
  console::clrscr();
  console::cputs(kTitleLine);
  console::cputs(kCreditLine);
  console::textbackground(kBlack);
  console::clrscr();
}

// What stands where CONFIG goes, in words: "a directory", "a link to a device", ...
std::string kind_words(const dosfs::NameInfo& info) {
  const char* what = "something that is not a file";
  switch (info.kind) {
    case dosfs::NameKind::directory: what = "a directory"; break;
    case dosfs::NameKind::fifo: what = "a named pipe (FIFO)"; break;
    case dosfs::NameKind::device: what = "a device"; break;
    case dosfs::NameKind::socket: what = "a socket"; break;
    default: break;
  }
  return std::string(info.link ? "a link to " : "") + what;
}

// A directory, FIFO or device under the name CONFIG ends the start with what is in the way
// and where, as opening it would (5), before the set-up runs: the set-up could not put a
// file there, and a FIFO or a device is never opened, so nothing waits on it or reads it.
[[noreturn]] void refuse_config_in_the_way(const dosfs::NameInfo& info) {
  end_with_report(dosfs::kAccessDenied, place("open file", kConfigName),
                  "CONFIG is " + kind_words(info) + ", not a settings file: move " +
                      quoted_config_path() + kInTheWayAdviceEnd);
}

// The settings: the start directory (held, to come back to), the defaults, CONFIG (first
// made by the editor when there is none) and the configured directory made current.
void load_settings() {
  dosfs::DosError e = dosfs::hold_current_directory(held_start);
  if (e != dosfs::kOk) error_end(e, "get the current directory");
  start_directory = held_start.path;
  viewer_config.speed = 0;
  viewer_config.directory = start_directory;
  viewer_config.mask = kDefaultMask;
  dosfs::NameInfo config = dosfs::name_info(kConfigName);
  if (config.kind == dosfs::NameKind::missing) {
    console::clrscr();
    console::cputs(kNoConfigLine);
    edit_config(ConfigEditMode::create);
  } else if (config.kind != dosfs::NameKind::file) {
    refuse_config_in_the_way(config);
  }
  dosfs::TextReader file;
  e = dosfs::text_open(file, kConfigName);
  if (e != dosfs::kOk) error_end(e, place("open file", kConfigName));
  read_config(file);
  dosfs::text_close(file);
  // A directory that cannot be entered ends every start here, before the editor could be
  // reached: the report says how to get going again.
  e = enter_directory(viewer_config.directory);
  if (e != dosfs::kOk)
    end_with_report(e, place("change directory", home_expanded(viewer_config.directory)),
                    kLockedOutAdvice + quoted_config_path() + kLockedOutAdviceEnd);
}

// The opening screens: the saver goes on, then presents, a key, the title with its
// marquee, the wipe.
void start_up_screens() {
  screen_saved = false;
  idle_limit = compute_idle_limit(idle_minutes);
  install_saver_hooks();
  show_presents_image();
  console::getch();
  show_title_image();
  hide_cursor();
  key_wait_marquee();
  wipe_from_centre();
}

// The one file list block for the whole run.
void obtain_file_list() {
  file_list = static_cast<uint8_t*>(std::malloc(kFileListBytes));
  if (!file_list) error_end(kNoMemoryError, "allocate the file list (65000 bytes)");
}

// One view: light grey on black, the chosen entry drawn, the browser's colours back. An
// empty list has nothing to view. With iCE colours asked for, a piece whose record sets
// them is shown with bright backgrounds until it is done.
void view_selection() {
  console::textcolor(kLightGrey);
  console::textbackground(kBlack);
  if (selection > file_count) return;
  console::gotoxy(1, 1);
  const std::string name = entry_name(file_list, selection);
  const ListedFile file = entry_file(selection);
  console::video_memory().bright_backgrounds = ice_colours_asked() && piece_sets_ice(name, file);
  render_file(name, static_cast<uint16_t>(viewer_config.speed), kViewMode, file);
  console::video_memory().bright_backgrounds = false;
  console::textcolor(kBlue);
  console::textbackground(kLightGrey);
}

}  // namespace

// The program entry once the console is open: the start-up in its order, then the loop.
void viewer_main() {
  show_start_lines();
  load_settings();
  console::textmode(kViewMode);
  start_up_screens();
  obtain_file_list();
  browse_view_loop();
}

// Scan, then browse and view until the browser ends the program. A start over (after the
// configuration key) begins again here at the top: a restart, never a nested loop.
void browse_view_loop() {
  for (;;) {
    console::textcolor(kBlue);
    console::textbackground(kLightGrey);
    scan_files(viewer_config.mask, file_list, file_count);
    selection = 1;
    while (browse(selection, file_list, file_count) == BrowseOutcome::view) view_selection();
  }
}

// Escape in the browser: the cursor back, the list released, the start directory current
// again, the saver's hooks off, and the banner, which stays in the terminal after the end.
void exit_viewer() {
  show_cursor();
  std::free(file_list);
  file_list = nullptr;
  enter_start_directory();
  remove_saver_hooks();
  console::gotoxy(1, 1);
  console::textbackground(kBlack);
  console::clrscr();
  console::cputs(kBanner);
  console::cputs("\r\n");
  end_with_text(0, std::string(kBanner) + "\n");
}

// "Runtime error NNN at PLACE." after the terminal is restored, exit code n. The saver's
// hooks come off first; open files are closed by the end of the process.
void error_end(int n, const std::string& where) { end_with_report(n, where, std::string()); }

void error_end(int n, const std::string& where, const std::string& advice) {
  end_with_report(n, where, advice);
}

std::string pack_fault_advice() {
  const dosfs::PackFault fault = dosfs::pack_last_fault();
  const std::string why = dosfs::pack_fault_text(fault);
  if (why.empty()) return why;
  // ARJ's is a whole sentence of its own, with what to do.
  if (fault.kind == dosfs::PackFaultKind::arj) return why + "\r\n";
  return "Reason: " + why + ".\r\n";
}

// The three settings from the start of the opened CONFIG: line 1 whole, line 2 cut to 12,
// then the next number on any later line (none: 0; not a number: error 106). Only its low
// 16 bits are kept. Nothing after the number is read. A byte order mark at the start is
// skipped; CR LF, CR and LF all end a line. Line 1 is a host path, held as its bytes.
void read_config(dosfs::TextReader& file) {
  if (dosfs::text_looks_utf16(file))
    end_with_text(kUtf16ExitCode, kUtf16Message + quoted_config_path() + kUtf16MessageEnd);
  dosfs::text_skip_bom(file);
  viewer_config.directory = read_setting_line(file, kMaxConfigDirectory);
  viewer_config.mask = read_setting_line(file, kMaxMask);
  int32_t value = 0;
  bool found = false;
  dosfs::DosError e = dosfs::text_read_number(file, value, found);
  check_config_read(file);
  if (e == dosfs::kInvalidNumber) error_end(e, place("read the speed from file", kConfigName));
  viewer_config.speed = found ? static_cast<int16_t>(static_cast<uint16_t>(value)) : int16_t{0};
  dosfs::text_skip_line(file);
}

std::string config_text(const ViewerConfig& config) {
  return config.directory + "\n" + config.mask + "\n" + std::to_string(config.speed) + "\n" +
         "\n" + ";Line 1 - Directory to search for files\n" + ";Line 2 - File Mask\n" +
         ";Line 3 - Delay Speed [0-10] (0 Being Fastest)\n";
}

// The seven lines of CONFIG with CR LF, the values as they are held, written atomically
// over the file the reader finds (CONFIG, or the same file found as "config").
void write_config() {
  dosfs::DosError e = dosfs::write_text_file(config_host_name(), config_text(viewer_config));
  if (e != dosfs::kOk) error_end(e, place("write file", kConfigName));
}

bool setting_storable(const std::string& value, size_t max) {
  if (value.size() > max) return false;
  for (char c : value)
    if (c == dosfs::kCR || c == dosfs::kLF || c == dosfs::kCtrlZ) return false;
  return true;
}

void enter_search_directory(const std::string& dir) {
  dosfs::DosError e = enter_directory(dir);
  if (e != dosfs::kOk) error_end(e, place("change directory", home_expanded(dir)));
}

// Through the start directory held since the start, so a path longer than the system takes,
// or a folder renamed meanwhile, still leads back; by its path when it was set otherwise.
void enter_start_directory() {
  dosfs::DosError e = held_start.path == start_directory
                          ? dosfs::enter_held_directory(held_start)
                          : dosfs::change_directory(start_directory);
  if (e != dosfs::kOk) error_end(e, place("change directory", start_directory));
}

std::string home_expanded(const std::string& dir) {
  if (dir.empty() || dir[0] != '~' || (dir.size() > 1 && dir[1] != '/')) return dir;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return dir;
  std::string base = home;
  if (dir.size() == 1) return base;
  // "~/art" with HOME "/home/ann/" is "/home/ann/art", with HOME "/" it is "/art".
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return (base == "/" ? std::string() : base) + dir.substr(1);
}

}  // namespace amview
