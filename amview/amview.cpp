// amview: the ANSI art viewer. Apart from --help and --version it reads no arguments;
// CONFIG in the directory it is started from holds its settings.
#include "info_options.h"
#include "viewer.h"

namespace {

constexpr int kBreakExitCode = 255;

constexpr cli::ProgramInfo kInfo = {
    "amview",
    "Usage: amview [--help | --version]\n"
    "The AZURE MONOLiTH ANSI art viewer: lists the art files of a directory and draws\n"
    "the one you choose, full screen, as a VGA text screen showed it.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Only an exact --help or --version as the first argument is read; as on DOS, the\n"
    "program ignores any other command line and starts. Its settings (directory, file\n"
    "mask, speed) are in CONFIG in the directory it is started from; with no CONFIG it\n"
    "asks for them first. Esc in the browser ends it. See amview(1).\n"};

// Ctrl-Break: the saver's hooks come off before the console ends the program.
void remove_hooks_on_break() {
  if (amview::saver_hooks_installed()) amview::remove_saver_hooks();
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = cli::answer_info_option(argc, argv, kInfo); status != cli::kNotAnswered) {
    return status;
  }
  console::console_open();
  console::set_break_handler(remove_hooks_on_break, kBreakExitCode);
  amview::viewer_main();
}
