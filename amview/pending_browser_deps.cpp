// Stand-ins for what the browser takes from two modules not yet merged here: the program
// flow (amview_flow.cpp: the settings, the start directory, exit_viewer, error_end, the
// directory change) and the configuration editor (config_editor.cpp). Small and plain;
// this file goes away when those modules arrive.
#include <cstdio>
#include <string>

#include "dosfs.h"
#include "viewer.h"

namespace amview {

ViewerConfig viewer_config;
std::string start_directory;

// The end of the program on Escape: the cursor back, the start directory current, the
// banner, exit code 0.
void exit_viewer() {
  show_cursor();
  (void)dosfs::change_directory(start_directory);
  console::gotoxy(1, 1);
  console::textbackground(0);
  console::clrscr();
  console::console_end(0, "Thanks for using an AM program by ZUK!\r\n");
}

// "Runtime error NNN at PLACE." and exit code n.
void error_end(int n, const std::string& place) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", n);
  console::console_end(n, std::string("Runtime error ") + number + " at " + place + ".\r\n");
}

// Makes `dir` current, or ends the program with the DOS error number.
void change_directory_or_end(const std::string& dir) {
  dosfs::DosError e = dosfs::change_directory(dir);
  if (e != dosfs::kOk) error_end(e, "changing to " + dir);
}

// The editor: until it is merged, it changes nothing and returns at once.
void edit_config(ConfigEditMode) {}

}  // namespace amview
