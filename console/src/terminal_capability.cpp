#include "terminal_capability.h"

#include <cstdlib>
#include <cstring>

#include "conio.h"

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

// Autowrap off while the terminal is ours, on again after: every terminal the kit draws
// on has DECAWM, and output never relies on the wrap.
const char kAutowrapOff[] = "\x1b[?7l";
const char kAutowrapOn[] = "\x1b[?7h";
const char kAttributesOff[] = "\x1b[0m";
// The whole screen as scroll region again: the presenter sets one only within a single
// write, but a write cut short by a fatal signal may leave it.
const char kWholeScrollRegion[] = "\x1b[r";

#ifdef AM_HAVE_TERMINFO
constexpr int kDirectColours = 0x1000000;  // colors#0x1000000: one value per RGB colour

// The terminfo capability of each key the decoder takes from the entry.
struct KeyCap {
  const char* name;
  uint8_t scan;
};
constexpr KeyCap kKeyCaps[] = {
    {"kf1", scan::kF1},    {"kf2", scan::kF2},     {"kf3", scan::kF3},    {"kf4", scan::kF4},
    {"kf5", scan::kF5},    {"kf6", scan::kF6},     {"kf7", scan::kF7},    {"kf8", scan::kF8},
    {"kf9", scan::kF9},    {"kf10", scan::kF10},   {"kf11", scan::kF11},  {"kf12", scan::kF12},
    {"khome", scan::kHome}, {"kend", scan::kEnd},  {"kpp", scan::kPgUp},  {"knp", scan::kPgDn},
    {"kich1", scan::kIns}, {"kdch1", scan::kDel},  {"kcuu1", scan::kUp},  {"kcud1", scan::kDown},
    {"kcub1", scan::kLeft}, {"kcuf1", scan::kRight},
};

// A string capability of the current entry, its padding ($<5>, which no terminal of
// today needs and which only tputs would know to leave out) removed; empty when absent.
std::string entry_string(const char* name) {
  const char* v = tigetstr(const_cast<char*>(name));
  if (v == nullptr || v == reinterpret_cast<char*>(-1)) return "";
  std::string out;
  for (const char* p = v; *p; ++p) {
    const char* close = p[0] == '$' && p[1] == '<' ? std::strchr(p, '>') : nullptr;
    if (close) {
      p = close;
      continue;
    }
    out += *p;
  }
  return out;
}

// The current entry's Ss with one parameter; empty when it has no Ss.
std::string cursor_style(const std::string& ss, int style) {
  if (ss.empty()) return "";
  const char* v = tiparm(ss.c_str(), style);
  return v ? v : "";
}

// Direct colour: the RGB flag (boolean in xterm-direct, a number or string elsewhere), the
// Tc flag (tmux's name for it, which kitty's own entry xterm-kitty carries beside 256
// colours), or a colour count that is one per RGB value.
bool entry_has_direct_colour(int colours) {
  if (colours >= kDirectColours) return true;
  char rgb[] = "RGB", tc[] = "Tc";
  if (tigetflag(rgb) == 1 || tigetnum(rgb) > 0 || tigetflag(tc) == 1) return true;
  const char* s = tigetstr(rgb);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// Fills `c` from the entry terminfo has just set up.
void caps_from_entry(TerminalCaps& c, const char* colorterm) {
  char colors[] = "colors";
  const int colours = tigetnum(colors);
  c.addresses_cursor = !entry_string("cup").empty();
  c.colour = ColourMode(colour_depth_from_entry(colours, entry_has_direct_colour(colours), colorterm),
                        !entry_string("bold").empty(), !entry_string("rev").empty());
  c.screen_enter = entry_string("smcup");
  c.screen_leave = entry_string("rmcup");
  c.keypad_on = entry_string("smkx");
  c.keypad_off = entry_string("rmkx");
  c.cursor.hide = entry_string("civis");
  c.cursor.show = entry_string("cnorm");
  c.cursor.very_visible = entry_string("cvvis");
  const std::string ss = entry_string("Ss");
  c.cursor.block = cursor_style(ss, 1);
  c.cursor.underline = cursor_style(ss, 3);
  c.cursor.shape_reset = entry_string("Se");
  if (c.cursor.shape_reset.empty()) c.cursor.shape_reset = cursor_style(ss, 0);
  for (const KeyCap& k : kKeyCaps) {
    std::string bytes = entry_string(k.name);
    if (!bytes.empty()) c.keys.push_back({bytes, k.scan});
  }
}

// Reads the entry of `term` into `c`; false when terminfo does not know it.
bool read_entry(const char* term, const char* colorterm, int fd, TerminalCaps& c) {
  int found = 0;
  if (setupterm(const_cast<char*>(term), fd, &found) != OK || found != 1) return false;
  caps_from_entry(c, colorterm);
  del_curterm(cur_term);
  return true;
}
#else
bool read_entry(const char*, const char*, int, TerminalCaps&) { return false; }
#endif

}  // namespace

TerminalCaps terminal_caps_for(const char* term, const char* colorterm, int fd) {
  TerminalCaps c;
  c.colour = ColourMode(colour_depth_for(term, colorterm));
  if (term && *term) c.known = read_entry(term, colorterm, fd, c);
  return c;
}

TerminalCaps terminal_caps_from_env(int fd) {
  return terminal_caps_for(std::getenv("TERM"), std::getenv("COLORTERM"), fd);
}

ColourDepth colour_depth_from_env() { return terminal_caps_from_env().colour.depth; }

std::string terminal_enter_bytes(const TerminalCaps& caps) {
  return caps.screen_enter + caps.keypad_on + kAutowrapOff;
}

std::string terminal_leave_bytes(const TerminalCaps& caps) {
  return caps.cursor.show + caps.cursor.shape_reset + kAttributesOff + kWholeScrollRegion + kAutowrapOn +
         caps.keypad_off + caps.screen_leave;
}

std::string full_screen_refusal(int fd) {
  const char* term = std::getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  if (std::strcmp(term, "dumb") == 0 || !terminal_caps_for(term, nullptr, fd).addresses_cursor)
    return std::string("TERM=") + term + " cannot move the cursor";
  return "";
}

std::string full_screen_needed_message(const std::string& why) {
  return std::string(program_name()) + ": needs a full-screen terminal (" + why +
         "): run it in a terminal emulator, or set TERM, such as TERM=xterm-256color\n";
}

}  // namespace console
