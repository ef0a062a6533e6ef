// amview: the ANSI art viewer. It reads no arguments; CONFIG in the directory it is
// started from holds its settings.
#include "viewer.h"

namespace {

constexpr int kBreakExitCode = 255;

// Ctrl-Break: the saver's hooks come off before the console ends the program.
void remove_hooks_on_break() {
  if (amview::saver_hooks_installed()) amview::remove_saver_hooks();
}

}  // namespace

int main() {
  console::console_open();
  console::set_break_handler(remove_hooks_on_break, kBreakExitCode);
  amview::viewer_main();
}
