#include "terminal_capability.h"

#include <cstdlib>
#include <cstring>

#ifdef AM_HAVE_TERMINFO
#include <curses.h>
#include <term.h>
#endif

#ifdef __GLIBC__
#include <errno.h>  // program_invocation_short_name
#endif

namespace console {
namespace {

const char* program_name() {
#ifdef __GLIBC__
  return program_invocation_short_name;
#else
  return getprogname();
#endif
}

// True when terminfo knows `term` and says it has no cursor addressing. An unknown
// terminal, or no terminfo at all, is not a refusal.
bool terminfo_says_no_cursor(const char* term, int fd) {
#ifdef AM_HAVE_TERMINFO
  int found = 0;
  if (setupterm(const_cast<char*>(term), fd, &found) != OK || found != 1) return false;
  char* cup = tigetstr(const_cast<char*>("cup"));
  const bool none = cup == nullptr || cup == reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return none;
#else
  (void)term;
  (void)fd;
  return false;
#endif
}

}  // namespace

std::string full_screen_refusal(int fd) {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  if (std::strcmp(term, "dumb") == 0 || terminfo_says_no_cursor(term, fd))
    return std::string("TERM=") + term + " cannot move the cursor";
  return "";
}

std::string full_screen_needed_message(const std::string& why) {
  return std::string(program_name()) + ": needs a full-screen terminal (" + why +
         "): run it in a terminal emulator, or set TERM, such as TERM=xterm-256color\n";
}

}  // namespace console
