// The viewer's modules and what they share: the flow (amview_flow.cpp), the renderer
// (renderer.cpp), the stored screen art and effects (screen_art.cpp), the file list and
// browser (browser.cpp), the configuration editor (config_editor.cpp) and the idle screen
// saver (screen_saver.cpp). Plain functions over fixed-size data, the names the viewer has
// always used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conio.h"
#include "dosfs.h"

namespace dosfs {
struct MemberRead;  // dosfs_pack.h
}

namespace amview {

// ---- Settings and the program flow (amview_flow.cpp) -----------------------------------

constexpr size_t kMaxMask = 12;       // characters of the file mask setting
constexpr size_t kMaxFileName = 12;   // characters of an 8.3 file name
constexpr size_t kMaxDirectory = 126; // the longest line read_line gives; a path is kept whole
constexpr int kViewMode = 3;          // the text mode every file is viewed in
// The longest directory CONFIG holds: read_config reads no more of line 1, and the editor
// stores no longer one, so what is written reads back the same. A directory is never cut
// below this (a cut path names another directory or none).
constexpr size_t kMaxConfigDirectory = 4096;

struct ViewerConfig {
  std::string directory;  // searched for art; made current after CONFIG is read
  std::string mask;       // handed to scan_files
  int16_t speed = 0;      // ms before each character drawn; the editor stores 0-10
};

extern ViewerConfig viewer_config;     // the live settings, for the whole run
extern std::string start_directory;    // where the viewer started and CONFIG lives
// The pack the directory setting names, as a path from the current directory (its own
// folder, made current in its place); empty when the setting names a folder.
extern std::string search_pack;
// Set when the last pack scanned was cut short (it has no central directory, so only the
// members its local headers hold before the cut were listed): the line the viewer writes
// to standard error once the terminal is restored at its end. Empty otherwise.
extern std::string cut_pack_notice;

// The program entry after the console is open; does not return.
[[noreturn]] void viewer_main();
// Scan, browse and view in turn; ends only through exit_viewer or error_end.
[[noreturn]] void browse_view_loop();
// Escape in the browser: puts things back, the banner, exit code 0.
[[noreturn]] void exit_viewer();
// A failed file, directory or memory operation: "Runtime error NNN at PLACE." and exit n.
// `place` names the operation and its file or directory.
[[noreturn]] void error_end(int n, const std::string& place);
// The same with a line of `advice` after the report (ending in CR LF).
[[noreturn]] void error_end(int n, const std::string& place, const std::string& advice);
// The line after the report of a pack or member that could not be read (its 100): why,
// when the pack reader tells ("Reason: encrypted."; an ARJ pack's message as it stands),
// else "".
std::string pack_fault_advice();
// Reads the three settings from an opened CONFIG (error_end on a bad speed or a read error).
void read_config(dosfs::TextReader& file);
// The seven lines of CONFIG holding `config`, each ended by "\n" (stored as CR LF).
std::string config_text(const ViewerConfig& config);
// Writes CONFIG in the current directory, atomically (error_end on failure).
void write_config();
// True when `value` reads back from CONFIG as it is: no line end (CR, LF) or Ctrl-Z in
// it, and at most `max` bytes.
bool setting_storable(const std::string& value, size_t max);
// The directory setting made current, or error_end: a folder (an empty `dir` changes
// nothing; a drive form is error 15, a missing path 3); a pack
// (a .zip file) by making its folder current and setting search_pack. A leading "~/" or
// a lone "~" stands for HOME (home_expanded).
void enter_search_directory(const std::string& dir);
// Makes the start directory current again (error_end on failure): the directory the
// viewer started in, whatever became of its path since.
void enter_start_directory();
// A directory setting as it is used: a leading "~/", or a lone "~", as the HOME folder.
// Any other text, and any text while HOME is unset or empty, as it is. CONFIG keeps the
// setting as typed.
std::string home_expanded(const std::string& dir);

// ---- Renderer (renderer.cpp) -----------------------------------------------------------

// The bytes an entry of the list stands for: a host file, or a member of a pack.
struct ListedFile {
  std::string host_path;    // the host file; empty (and no pack): the name is looked up
  std::string pack;         // not empty: the member below of this pack
  std::string member_path;  // its whole name in the pack
  uint64_t member_index = 0;
  // A member read under a bound, kept from member to member (a tool's, am-render's);
  // null: the whole member, by a read of its own.
  dosfs::MemberRead* read = nullptr;
};

// Opens for reading what `file` stands for, as render_file opens it: its pack member, its
// host file, or with neither the file `name` as DOS would look it up.
dosfs::DosError listed_file_open(dosfs::TextReader& r, const std::string& name,
                                 const ListedFile& file);

// Draws the file `name` (as listed, and as reports name it), `speed` ms before each
// character. `host_path`: the host file to open, the one `name` was listed for; empty:
// `name` is looked up in the current directory as DOS would.
void render_file(const std::string& name, uint16_t speed, int mode,
                 const std::string& host_path = std::string());
// The same for an entry of the list, read from the host file or pack member it stands for.
void render_file(const std::string& name, uint16_t speed, int mode, const ListedFile& file);
void key_wait_marquee();
void apply_sgr_colours(int16_t attribute, int16_t foreground, int16_t background);

// ---- iCE colours (ice_colours.cpp) ------------------------------------------------------

// Whether the environment asks for the iCE colours of a piece's SAUCE record (AM_ICE=auto);
// otherwise every piece is shown as DOS drew it, blinking.
bool ice_colours_asked();
// Whether the SAUCE record of what `file` stands for (listed as `name`) sets the iCE flag;
// false without a record, or when it cannot be read (the drawing then says why).
bool piece_sets_ice(const std::string& name, const ListedFile& file);

// ---- Stored screens and effects (screen_art.cpp; data built from art/*.ans) ------------

constexpr size_t kConfigScreenStreamBytes = 316;
extern const uint8_t PresentsImage[console::kImageBytes];
extern const uint8_t TitleImage[console::kImageBytes];
extern const uint8_t BrowserBackground[console::kImageBytes];
extern const uint8_t HelpImage[console::kImageBytes];
extern const uint8_t SaverImage[console::kImageBytes];
extern const uint8_t ConfigScreenStream[kConfigScreenStreamBytes];

void decode_screen_stream(const uint8_t* stream, uint16_t length, int start_x, int start_y);
void show_presents_image();
void show_title_image();
void draw_browser_background();
void show_help_image();
void show_cursor();
void hide_cursor();
void wipe_from_centre();

// ---- File list and browser (browser.cpp) ----------------------------------------------

constexpr size_t kFileListBytes = 65000;
constexpr size_t kEntryBytes = 13;  // a length byte and 12 characters
constexpr int kMaxEntries = static_cast<int>(kFileListBytes / kEntryBytes);  // 5000

enum class BrowseOutcome { view, start_over };

// Fills the list from the current directory, or from search_pack when one is set (a pack
// that cannot be read ends through error_end); leaves the browser background on screen.
void scan_files(const std::string& mask, uint8_t* list, int16_t& count);
// One browser session; returns view (selection set) or start over, or ends the program.
BrowseOutcome browse(int16_t& selection, const uint8_t* list, int16_t count);
void paint_page(const uint8_t* list, int first, int last, int page);
void show_page_indicator(int page, int pages);
// The name of entry `index` (from 1).
std::string entry_name(const uint8_t* list, int index);
// The host file entry `index` (from 1) of the last scan was found as, as a path from the
// scanned directory ("./LONGNAME.ANS" for "LONGNA~1.ANS"): kept beside the FileList block,
// so an alias opens the file it was listed for even when the folder has changed since.
// Empty for an index the last scan did not list.
std::string entry_host_path(int index);
// What entry `index` (from 1) of the last scan stands for: its host file as
// entry_host_path gives it, or its pack member. Empty for an index the scan did not list.
ListedFile entry_file(int index);

// ---- Configuration editor (config_editor.cpp) -------------------------------------------

enum class ConfigEditMode { create, edit };
void edit_config(ConfigEditMode mode);

// ---- Idle screen saver (screen_saver.cpp) ----------------------------------------------

constexpr int idle_minutes = 1;
extern bool screen_saved;
extern int32_t idle_limit;
// idle_minutes x 18.2 x 60, truncated: 1092 for one minute.
int32_t compute_idle_limit(int minutes);
void install_saver_hooks();
void remove_saver_hooks();
bool saver_hooks_installed();
// The two handlers and the state they keep, reached by the tests.
extern int32_t idle_ticks;
extern uint8_t SavedScreen[console::kVideoBytes];
void saver_tick_handler();
void saver_key_handler(const console::KeyEvent& event);
// The saver's own generator: a number from 0 to n - 1, advancing `state`. Every run
// starts it from kSaverRandomStart, so the image positions are the same in every run.
constexpr uint32_t kSaverRandomStart = 0x414D5653;
int32_t saver_random(uint32_t& state, int32_t n);

}  // namespace amview
