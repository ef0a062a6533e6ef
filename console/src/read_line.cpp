// Line input with echo at the cursor, as DOS read a line from the keyboard or from
// redirected standard input (whose bytes arrive here as keys, so they echo as if typed).
#include <string>

#include "console_state.h"

namespace console {
namespace {

constexpr size_t kMaxLine = 126;  // what the DOS line buffer held

void erase_last_echo() {
  conio_write_byte('\b');
  conio_write_byte(' ');
  conio_write_byte('\b');
}

}  // namespace

std::string read_line(size_t max) {
  std::string line;
  // A key wait that took the 0 of an extended key left its scan code behind; it was never
  // typed for this line (Up would come out as 'H').
  state().queue.has_pending_scan = false;
  for (;;) {
    KeyCode c;
    if (!next_key(c)) return line.substr(0, max);  // nothing more comes: no Enter
    if (c == 0) {  // extended key: both codes are dropped
      next_key(c);
      continue;
    }
    if (c == 13) break;
    if (c == 8) {
      if (!line.empty()) {
        line.pop_back();
        erase_last_echo();
      }
    } else if (c == 27) {  // Escape erases the whole line typed so far, as DOS did
      while (!line.empty()) {
        line.pop_back();
        erase_last_echo();
      }
    } else if (c >= 32 && line.size() < kMaxLine) {
      line.push_back(static_cast<char>(c));
      conio_write_byte(c);
    }
  }
  conio_write_byte('\r');
  conio_write_byte('\n');
  return line.substr(0, max);
}

}  // namespace console
