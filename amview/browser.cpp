// The file list and the browser. scan_files fills the one FileList block with the names the
// directory search gives, in the order it gives them (the list is never sorted); browse
// shows them a page of 5 columns by 20 rows at a time on the browser background, moves the
// selection bar, turns pages, opens the help screen and the configuration editor, and hands
// back the entry chosen with Enter.
//
// The browser never clears the grid: the background image must already be on the screen
// (scan_files, the page keys, the help key and the renderer draw it). A bar move rewrites
// only the two names involved, and the page is painted only when browse begins, after a page
// key and after the help screen. The screen saver may change the current attribute while
// browse waits for a key, so every write sets its colours first.
#include <cstring>
#include <vector>

#include "dosfs_pack.h"
#include "viewer.h"

namespace amview {
namespace {

// Beside the FileList block (the DOS record, which holds only the names as listed): the
// host file or pack member each entry of the last scan was found as.
std::vector<ListedFile> listed_files;

// Page geometry.
constexpr int kPageEntries = 100;
constexpr int kPageRows = 20;
constexpr int kPageColumns = kPageEntries / kPageRows;  // 5
constexpr int kColumnWidth = 15;                        // screen columns 3, 18, 33, 48, 63
constexpr int kFirstColumnX = 3;
constexpr int kFirstRowY = 2;                           // rows 2-21
constexpr int kJump = 10;                               // Alt+backslash and Alt+X
constexpr int kIndicatorX = 65, kIndicatorY = 24;

using namespace console::colour;
constexpr int kNormalForeground = kLightBlue, kNormalBackground = kBlack;
constexpr int kBarForeground = kBlue, kBarBackground = kLightGrey;

// Key codes. After a 0 the scan code takes the place of the first code, so the codes acted
// on below are reached both by an extended key and by the plain key of the same code
// (59 is also ';', 81 'Q', 73 'I', 99 'c', 67 'C').
constexpr console::KeyCode kExtendedKey = 0;
constexpr console::KeyCode kEnterKey = 13;
constexpr console::KeyCode kEscapeKey = 27;
constexpr console::KeyCode kHelpCode = console::scan::kF1;         // 59
constexpr console::KeyCode kConfigCode = console::scan::kF9;       // 67
constexpr console::KeyCode kConfigCodeToo = 99;                    // Ctrl+F6
constexpr console::KeyCode kPageUpCode = console::scan::kPgUp;     // 73
constexpr console::KeyCode kPageDownCode = console::scan::kPgDn;   // 81

// One call of browse: the page shown, and the bar's column and row on it.
struct BrowserState {
  const uint8_t* list;
  int count;
  int page;   // the page shown, from 1
  int pages;  // how many pages the list fills (at least 1)
  int first;  // the first entry index of the page
  int last;   // the last entry index shown on it (first - 1 when the list is empty)
  int column; // the bar's column on the page, 1-5
  int row;    // the bar's row in its column, 1-20
};

// The screen column of bar column c, and the screen row of bar row r.
int slot_x(int column) { return kColumnWidth * (column - 1) + kFirstColumnX; }
int slot_y(int row) { return row + kFirstRowY - 1; }

// Writes the name of entry `index` at the cursor, in the current attribute, as it is
// stored: code page 437 bytes, none below 32, so the console draws each one as a glyph.
void write_entry(const uint8_t* list, int index) {
  const uint8_t* entry = list + static_cast<size_t>(index - 1) * kEntryBytes;
  size_t length = entry[0] <= kMaxFileName ? entry[0] : kMaxFileName;
  console::cwrite(reinterpret_cast<const char*>(entry + 1), length);
}

void set_colours(int foreground, int background) {
  console::textcolor(foreground);
  console::textbackground(background);
}

// The slot position on the page (1-100) and the entry index under the bar.
int bar_position(const BrowserState& b) { return (b.column - 1) * kPageRows + b.row; }
int bar_index(const BrowserState& b) { return (b.page - 1) * kPageEntries + bar_position(b); }

// Puts the bar on the slot of page position p (1-100).
void place_bar(BrowserState& b, int p) {
  b.column = (p - 1) / kPageRows + 1;
  b.row = (p - 1) % kPageRows + 1;
}

// Writes the entry under the bar in bar colours. On an empty list the bar stands on a slot
// that holds no entry, and nothing is written.
void draw_bar(const BrowserState& b) {
  console::gotoxy(slot_x(b.column), slot_y(b.row));
  set_colours(kBarForeground, kBarBackground);
  int i = bar_index(b);
  if (i <= b.count) write_entry(b.list, i);
}

// The page with its indicator and the bar.
void repaint(const BrowserState& b) {
  paint_page(b.list, b.first, b.last, b.page);
  show_page_indicator(b.page, b.pages);
  draw_bar(b);
}

// Moves the bar to (column, row): the old name back in normal colours, the new one in bar
// colours, and nothing else drawn.
void move_bar(BrowserState& b, int column, int row) {
  console::gotoxy(slot_x(b.column), slot_y(b.row));
  set_colours(kNormalForeground, kNormalBackground);
  write_entry(b.list, bar_index(b));
  b.column = column;
  b.row = row;
  draw_bar(b);
}

// Where End puts the bar: the last slot of a full page, else the list's last entry.
void end_slot(const BrowserState& b, int& column, int& row) {
  if (b.page * kPageEntries < b.count) {
    column = kPageColumns;
    row = kPageRows;
    return;
  }
  int m = b.count - (b.page - 1) * kPageEntries;
  column = (m - 1) / kPageRows + 1;
  row = (m - 1) % kPageRows + 1;
}

// The movement keys (scan codes after a 0). None of them leaves the page. A refused move
// draws nothing; Home, End, Alt+backslash and Alt+X redraw the two names even when the bar
// stays where it is. False when `code` is not a movement key.
bool move_by_key(BrowserState& b, console::KeyCode code) {
  using namespace console::scan;
  const int c = b.column, r = b.row, p = bar_position(b), i = bar_index(b);
  const int page_end = b.page * kPageEntries;
  int column = c, row = r;
  switch (code) {
    case kUp:
      if (p == 1) return true;
      if (r == 1) {
        column = c - 1;
        row = kPageRows;
      } else {
        row = r - 1;
      }
      break;
    case kDown:
      if (i == b.count || p == kPageEntries) return true;
      if (r == kPageRows) {
        column = c + 1;
        row = 1;
      } else {
        row = r + 1;
      }
      break;
    case kLeft:
      if (c == 1) return true;
      column = c - 1;
      break;
    case kRight:
      if (i + kPageRows > b.count || i + kPageRows > page_end) return true;
      column = c + 1;
      break;
    case kHome:
      column = 1;
      row = 1;
      break;
    case kEnd:
      end_slot(b, column, row);
      break;
    case kAltBackslash:
      if (p <= kJump) {
        column = 1;
        row = 1;
      } else if (r > kJump) {
        row = r - kJump;
      } else {
        column = c - 1;
        row = r + kJump;
      }
      break;
    case kAltX:
      if (i + kJump <= b.count && i + kJump <= page_end) {
        if (r <= kJump) {
          row = r + kJump;
        } else {
          column = c + 1;
          row = r - kJump;
        }
      } else {
        end_slot(b, column, row);
      }
      break;
    default:
      return false;
  }
  move_bar(b, column, row);
  return true;
}

// The help screen until one code is read. An extended key leaves its scan code waiting,
// and the browser then reads that code as a plain one.
void show_help(BrowserState& b) {
  console::textbackground(kBlack);
  console::clrscr();
  show_help_image();
  (void)console::getch();
  draw_browser_background();
  repaint(b);
}

// The page keys: one page on or back, with the bar on the page's first entry. On the first
// or last page the page stays and is painted again as it is.
void page_down(BrowserState& b) {
  if (b.page < b.pages) {
    draw_browser_background();
    b.page += 1;
    b.first += kPageEntries;
    b.last = b.last + kPageEntries < b.count ? b.last + kPageEntries : b.count;
    b.column = 1;
    b.row = 1;
  }
  repaint(b);
}

void page_up(BrowserState& b) {
  if (b.page > 1) {
    draw_browser_background();
    b.page -= 1;
    b.first -= kPageEntries;
    b.last = b.first + kPageEntries - 1;
    b.column = 1;
    b.row = 1;
  }
  repaint(b);
}

// The configuration key: the editor runs in the start directory, where CONFIG lives, and
// the search directory (which it may have changed) is made current again afterwards.
void run_configuration() {
  console::textbackground(kBlack);
  console::clrscr();
  enter_start_directory();
  edit_config(ConfigEditMode::edit);
  enter_search_directory(viewer_config.directory);
}

// Stores a listed name as the entry after the `count` before it: it ends at its
// terminating zero, or at any character below 32.
void store_entry(uint8_t* list, int16_t& count, const char* name) {
  uint8_t* entry = list + static_cast<size_t>(count) * kEntryBytes;
  uint8_t length = 0;
  while (length < kMaxFileName && static_cast<uint8_t>(name[length]) >= 32) {
    entry[1 + length] = static_cast<uint8_t>(name[length]);
    ++length;
  }
  entry[0] = length;
  ++count;
}

// A pack without a central directory was cut short (a broken download, most often): what
// it held after the cut is not listed, and the viewer says so when it ends.
void note_cut_pack(dosfs::PackForm form, int16_t listed) {
  cut_pack_notice.clear();
  if (form != dosfs::PackForm::local_headers) return;
  cut_pack_notice = "amview: " + dosfs::host_text_escaped("\"" + search_pack + "\"") +
                    " is cut short (no central directory): " + std::to_string(listed) +
                    (listed == 1 ? " member" : " members") + " listed.\n";
}

// The members of search_pack that match, in the pack's order, up to a full list. A pack
// that cannot be read at all (missing, not a pack of its form, ARJ, its first header
// broken) ends the viewer, with the reason on the line after the report when there is one.
// Damage further on keeps what was listed before it, as a folder that cannot be read to
// its end does: a listed member whose data is damaged reports the fault when it is drawn,
// after what could be drawn of it.
void scan_pack(const char* mask, uint8_t* list, int16_t& count) {
  uint64_t named = 0;
  dosfs::PackForm form = dosfs::PackForm::central;
  dosfs::DosError e = dosfs::pack_find(
      search_pack, mask, static_cast<size_t>(kMaxEntries), [&](const dosfs::PackFoundName& f) {
        store_entry(list, count, f.name);
        ListedFile file;
        file.pack = search_pack;
        file.member_path = f.member_path;
        file.member_index = f.index;
        listed_files.push_back(std::move(file));
      }, &named, &form);
  if (e != dosfs::kOk && named == 0)
    error_end(e, "read pack \"" + search_pack + "\"", pack_fault_advice());
  note_cut_pack(form, count);
}

// The number of pages for `count` entries: at least 1, also for an empty list.
int page_count(int count) {
  return count <= kPageEntries ? 1 : (count + kPageEntries - 1) / kPageEntries;
}

}  // namespace

void scan_files(const std::string& mask, uint8_t* list, int16_t& count) {
  hide_cursor();
  count = 0;
  listed_files.clear();
  draw_browser_background();
  char mask_text[kMaxMask + 1] = {};
  std::memcpy(mask_text, mask.data(), mask.size() < kMaxMask ? mask.size() : kMaxMask);
  if (!search_pack.empty()) return scan_pack(mask_text, list, count);
  dosfs::DirSearch search;
  dosfs::FoundName found;
  // Any result but 0 ends the search, as DOS's find loop did: 2 when nothing matches, 18
  // at the end, and a directory that cannot be read leaves what was found so far.
  dosfs::DosError result = dosfs::find_first(mask_text, search, found);
  while (result == dosfs::kOk) {
    store_entry(list, count, found.name);
    ListedFile file;
    // A path, so that opening it never looks the name up again as an alias.
    file.host_path = "./" + found.host_name;
    listed_files.push_back(std::move(file));
    if (count == kMaxEntries) break;  // the list is full: the search ends here
    result = dosfs::find_next(search, found);
  }
  dosfs::find_close(search);
}

std::string entry_name(const uint8_t* list, int index) {
  const uint8_t* entry = list + static_cast<size_t>(index - 1) * kEntryBytes;
  size_t length = entry[0] <= kMaxFileName ? entry[0] : kMaxFileName;
  return std::string(reinterpret_cast<const char*>(entry + 1), length);
}

std::string entry_host_path(int index) { return entry_file(index).host_path; }

ListedFile entry_file(int index) {
  if (index < 1 || static_cast<size_t>(index) > listed_files.size()) return ListedFile();
  return listed_files[static_cast<size_t>(index - 1)];
}

void paint_page(const uint8_t* list, int first, int last, int page) {
  set_colours(kNormalForeground, kNormalBackground);
  for (int index = first; index <= last; ++index) {
    int p = index - (page - 1) * kPageEntries;
    int column = (p - 1) / kPageRows + 1;
    int row = (p - 1) % kPageRows + 1;
    console::gotoxy(slot_x(column), slot_y(row));
    write_entry(list, index);  // no trailing blanks: a longer old name shows its rest
  }
}

void show_page_indicator(int page, int pages) {
  console::gotoxy(kIndicatorX, kIndicatorY);
  console::textbackground(kBlack);
  console::textcolor(kWhite);
  console::cputs("P");
  console::textcolor(kLightRed);
  console::cputs("ag");
  console::textcolor(kRed);
  console::cputs("e ");
  console::textcolor(kLightMagenta);
  console::cprintf("%2d", page);
  console::textcolor(kWhite);
  console::cputs(" o");
  console::textcolor(kLightRed);
  console::cputs("f ");
  console::textcolor(kLightMagenta);
  console::cprintf("%2d", pages);
}

BrowseOutcome browse(int16_t& selection, const uint8_t* list, int16_t count) {
  // The loop passes 1 or what browse last returned; anything else is brought onto the list
  // so that no entry beyond count is ever shown.
  int start = selection < 1 ? 1 : selection;
  if (count > 0 && start > count) start = count;

  BrowserState b{};
  b.list = list;
  b.count = count;
  b.page = (start + kPageEntries - 1) / kPageEntries;
  b.pages = page_count(count);
  b.first = (b.page - 1) * kPageEntries + 1;
  b.last = b.first + kPageEntries - 1 < count ? b.first + kPageEntries - 1 : count;
  place_bar(b, start - (b.page - 1) * kPageEntries);
  repaint(b);

  for (;;) {
    console::KeyCode code = console::getch();
    if (code == kEscapeKey) exit_viewer();
    if (code == kExtendedKey) {
      code = console::getch();
      // On an empty list there is nothing to move the bar over: it stays on the first slot.
      if (count > 0) move_by_key(b, code);
    }
    switch (code) {
      case kConfigCodeToo:
      case kConfigCode:
        run_configuration();
        return BrowseOutcome::start_over;
      case kHelpCode:
        show_help(b);
        break;
      case kPageDownCode:
        page_down(b);
        break;
      case kPageUpCode:
        page_up(b);
        break;
      case kEnterKey:
        selection = static_cast<int16_t>(bar_index(b));
        set_colours(kNormalForeground, kNormalBackground);
        return BrowseOutcome::view;
      default:
        break;  // read and ignored, nothing redrawn
    }
  }
}

}  // namespace amview
