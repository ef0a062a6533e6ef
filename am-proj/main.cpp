// The am-proj program: answers --help and --version, else opens the console and hands
// over to the command loop.
#include "am_proj.h"
#include "conio.h"
#include "info_options.h"

namespace {

// The command names in this text repeat the strings command_loop compares with, so a command added
// there must be added here by hand.
constexpr cli::ProgramInfo kInfo = {
    "am-proj",
    "Usage: am-proj [--help | --version]\n"
    "The AZURE MONOLiTH membership application program: type a command (distro,\n"
    "artist, courier, musician, credits, quit), answer the form's questions, and the\n"
    "answers are written to NAME.app for the group.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Only an exact --help or --version as the first argument is read; as on DOS, the\n"
    "program ignores any other command line and starts. It reads its screen files\n"
    "(am-*.ans) from the current directory and writes the application there: copy the\n"
    "installed ones into a folder of your own and start it there. See am-proj(1).\n"};

}  // namespace

int main(int argc, char** argv) {
  // Runs before the console is opened, so help and version text goes out without the screen being
  // touched.
  if (int status = cli::answer_info_option(argc, argv, kInfo); status != cli::kNotAnswered) {
    return status;
  }
  console::console_open();
  // Never returns, so nothing placed after it would run; even a normal quit ends inside
  // console_end, with exit code 1.
  am_proj::command_loop();
}
