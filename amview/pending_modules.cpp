// Stand-ins for the file list and browser (browser.cpp), which another branch is writing:
// just enough for the flow to run end to end. scan_files really scans; browse shows one
// column of up to 20 names with a bar (Up, Down, Enter, C, Escape) and nothing more: no
// grid, paging, help or page indicator. This file goes away when browser.cpp arrives.
#include <cstring>

#include "viewer.h"

namespace amview {
namespace {

constexpr int kStandInRows = 20;           // names shown, from row 2
constexpr int kNameColumn = 2, kFirstRow = 2;
constexpr uint8_t kBarColours = 0x71;      // blue on light grey
constexpr uint8_t kNameColours = 0x03;     // cyan on black
constexpr int kEscape = 27, kEnter = 13;

// Writes entry `index` on its row, with the bar or without.
void show_name(const uint8_t* list, int index, bool bar) {
  console::gotoxy(kNameColumn, kFirstRow + index - 1);
  console::set_text_attribute(bar ? kBarColours : kNameColours);
  std::string name = entry_name(list, index);
  name.resize(kMaxFileName, ' ');
  console::cwrite(name.data(), name.size());
}

}  // namespace

// Lists the files of the current directory that match `mask`, in directory order, at most
// kMaxEntries, over the browser background.
void scan_files(const std::string& mask, uint8_t* list, int16_t& count) {
  draw_browser_background();
  count = 0;
  dosfs::DirSearch search;
  dosfs::FoundName found;
  dosfs::DosError e = dosfs::find_first(mask.c_str(), search, found);
  while (e == dosfs::kOk && count < kMaxEntries) {
    uint8_t* entry = list + static_cast<size_t>(count) * kEntryBytes;
    size_t len = std::strlen(found.name);
    entry[0] = static_cast<uint8_t>(len);
    std::memcpy(entry + 1, found.name, len);
    ++count;
    e = dosfs::find_next(search, found);
  }
  dosfs::find_close(search);
  if (e != dosfs::kOk && e != dosfs::kFileNotFound && e != dosfs::kNoMoreFiles)
    error_end(e, "search the directory for \"" + mask + "\"");
}

// One column of names with a bar; Enter views, C edits the settings, Escape ends.
BrowseOutcome browse(int16_t& selection, const uint8_t* list, int16_t count) {
  int shown = count < kStandInRows ? count : kStandInRows;
  if (selection > shown) selection = 1;
  for (int i = 1; i <= shown; ++i) show_name(list, i, i == selection);
  for (;;) {
    int key = console::getch();
    if (key == kEscape) exit_viewer();
    if (key == kEnter) return BrowseOutcome::view;
    if (key == 'c' || key == 'C') {
      change_directory_or_end(start_directory);
      edit_config(ConfigEditMode::edit);
      change_directory_or_end(viewer_config.directory);
      return BrowseOutcome::start_over;
    }
    if (key != 0) continue;
    int scan = console::getch();
    int next = selection;
    if (scan == console::scan::kUp && selection > 1) --next;
    if (scan == console::scan::kDown && selection < shown) ++next;
    if (next == selection) continue;
    show_name(list, selection, false);
    selection = static_cast<int16_t>(next);
    show_name(list, selection, true);
  }
}

// The name of entry `index` (from 1): a length byte and up to 12 characters.
std::string entry_name(const uint8_t* list, int index) {
  const uint8_t* entry = list + static_cast<size_t>(index - 1) * kEntryBytes;
  size_t len = entry[0] > kMaxFileName ? kMaxFileName : entry[0];
  return std::string(reinterpret_cast<const char*>(entry + 1), len);
}

}  // namespace amview
