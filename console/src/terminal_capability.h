// What the terminal named by TERM can do, as its terminfo entry says: whether it can show
// a full screen at all, its colour depth, the sequences of the alternate screen, keypad
// mode and cursor, and its key strings. A TERM that terminfo does not know (or a kit built
// without terminfo) gets the common xterm sequences and the colour depth TERM and
// COLORTERM suggest.
#pragma once

#include <string>

#include "key_decoder.h"
#include "vga_palette.h"

namespace console {

// The cursor's sequences; the presenter sends them. Empty where the entry lacks one.
struct CursorSequences {
  std::string hide = "\x1b[?25l";          // civis
  std::string show = "\x1b[?25h";          // cnorm
  std::string very_visible;                // cvvis: a block cursor where there is no Ss
  std::string block = "\x1b[1 q";          // Ss 1: blinking block
  std::string underline = "\x1b[3 q";      // Ss 3: blinking underline
  std::string shape_reset = "\x1b[0 q";    // Se
};

// Plain data, read once when the terminal is taken. A sequence the entry lacks is empty
// and never sent.
struct TerminalCaps {
  bool known = false;             // terminfo has an entry for TERM
  bool addresses_cursor = true;   // the entry has cup (or is not known)
  ColourMode colour;
  std::string screen_enter = "\x1b[?1049h";  // smcup: the alternate screen
  std::string screen_leave = "\x1b[?1049l";  // rmcup
  std::string keypad_on, keypad_off;         // smkx, rmkx: the keys as the entry gives them
  CursorSequences cursor;
  TerminalKeyTable keys;                     // kf1-kf12, khome ... as PC scan codes
};

// The capabilities of terminal `term` (null or empty: not known) with COLORTERM
// `colorterm` (may be null). `fd` is the terminal, for terminfo's size query; -1 for none.
TerminalCaps terminal_caps_for(const char* term, const char* colorterm, int fd = -1);
// The same for this process's TERM and COLORTERM.
TerminalCaps terminal_caps_from_env(int fd = -1);

// What the backend sends to take the terminal (alternate screen, keypad mode, autowrap
// off), and what undoes it in reverse order (cursor shown in its usual shape, SGR 0,
// autowrap on, keypad mode off, main screen).
std::string terminal_enter_bytes(const TerminalCaps& caps);
std::string terminal_leave_bytes(const TerminalCaps& caps);

// Empty when the terminal on `fd` can show a full screen; otherwise why not, as a phrase
// ("TERM is not set", "TERM=dumb cannot move the cursor"). A TERM that terminfo does not
// know counts as able: the sequences the kit sends are the common ones.
std::string full_screen_refusal(int fd);

// The line for standard error when a program needs a full-screen terminal and `why`.
std::string full_screen_needed_message(const std::string& why);

}  // namespace console
