// The standard-output interpreter: what the DOS ANSI.SYS console driver did with the bytes
// a program wrote to standard output, and what DOS art files were drawn for. It keeps its
// own colours (independent of the console's text attribute) and moves the one cursor the
// whole console shares (Screen::cursor_x / cursor_y). Geometry always comes from the Screen.
//
// The parser is a resumable state machine over plain data: a sequence split across two
// writes acts exactly as in one write. No allocation, nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen.h"

namespace console {

// What the interpreter needs from the console around it.
struct AnsiSysHost {
  virtual void beep() = 0;                                      // BEL
  virtual void queue_keys(const uint8_t* bytes, size_t n) = 0;  // ESC[6n report as keyboard input
 protected:
  ~AnsiSysHost() = default;
};

enum class AnsiSysState : uint8_t {
  ground,  // bytes are drawn or act as control characters
  escape,  // ESC seen; '[' opens a sequence, anything else is processed as usual
  params,  // after ESC[ : digits, ';', '=', '?' until the final byte
  quoted,  // inside a "..." or '...' string of a key reassignment; each byte is a parameter
};

// Parameter slots. The driver counted parameters in one byte, so the 257th parameter of a
// sequence lands in slot 0 again; 256 slots with a wrapping index are exactly that.
constexpr int kAnsiSysParamSlots = 256;

struct AnsiSys {
  AnsiSysState state = AnsiSysState::ground;
  uint8_t quote = 0;        // the quote character that opened the string being read
  uint8_t param_index = 0;  // slot of the parameter being built; wraps like the driver's
  uint8_t params[kAnsiSysParamSlots] = {};  // each parameter is one byte: values wrap at 256
  TextAttribute attribute = kLightGreyOnBlack;
  bool wrap = true;  // a glyph in the last column moves the cursor on to the next row
  int saved_x = 1;   // ESC[s position (not colours); home until one is saved
  int saved_y = 1;
};

// Back to the driver's start: light grey on black, wrap on, saved position home, ground state.
void ansi_sys_reset(AnsiSys& a);

// Interprets n bytes of standard output onto the screen at the shared cursor. The bytes are
// what the C runtime's text mode wrote: LF already turned into CR LF.
void ansi_sys_write(AnsiSys& a, Screen& s, const uint8_t* data, size_t n, AnsiSysHost& host);

}  // namespace console
