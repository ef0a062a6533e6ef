// The console: the PC text screen, keyboard, timer and standard input/output that both
// programs were written for, provided on a modern system. This is the one header the
// programs include. Everything draws into the screen model (screen.h); a backend only
// mirrors it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "screen.h"

namespace console {

using KeyCode = uint8_t;

// Text modes as the BIOS numbers them; 256 is the VGA 8x8 font (40 x 50).
constexpr int kModeBw40 = 0;
constexpr int kModeC40 = 1;
constexpr int kModeC80 = 3;
constexpr int kModeMono = 7;
constexpr int kModeFont8x8 = 256;

// The sixteen colours of the PC text-mode palette by number, for textcolor and
// textbackground (a background takes 0-7).
namespace colour {
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
              kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
              kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
// The ANSI colour codes (30-37, 40-47) run black red green yellow blue magenta cyan
// white, the PC numbers black blue green cyan red magenta brown light grey: red and blue
// trade places, so one table maps either way (PC colour of ANSI colour i, and back).
constexpr uint8_t kAnsiPcOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace colour

// PC scan codes of the extended keys (the second code after a 0).
namespace scan {
constexpr KeyCode kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                  kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
constexpr KeyCode kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                  kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr KeyCode kShiftF1 = 84;  // Shift+F1..F10 = 84..93
constexpr KeyCode kCtrlF1 = 94;   // Ctrl+F1..F10  = 94..103 (Ctrl+F6 = 99)
constexpr KeyCode kAltF1 = 104;   // Alt+F1..F10   = 104..113
constexpr KeyCode kAltBackslash = 43, kAltX = 45;
}  // namespace scan

// One keyboard event: a key as the BIOS would queue it. `ascii` 0 marks an extended key,
// whose `scan` code then follows as a second KeyCode. Both 0: a keyboard event that gives
// no key (a sequence or byte the terminal sent that stands for no PC key); the keyboard
// handlers see it, the queue never takes it.
struct KeyEvent {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};
constexpr KeyEvent kKeylessEvent{0, 0};
inline bool is_keyless(const KeyEvent& e) { return e.ascii == 0 && e.scan == 0; }

// ---- Start and end -------------------------------------------------------------------

// Opens the console on the controlling terminal when there is one, else on the headless
// screen with keys and lines from standard input. Idempotent.
void console_open();
// True once console_open (or a test's headless open) has run.
bool console_is_open();
// Puts the terminal back as it was. Idempotent; also runs at exit and on fatal signals.
void console_restore();
// The program's last words: restores the terminal, then writes `last_words` to standard
// output (so it stays visible after the alternate screen is gone), then exits with `code`.
[[noreturn]] void console_end(int code, const std::string& last_words);

// Ctrl-Break: Ctrl+C or SIGINT is noticed at the next write or key read. The keyboard
// queue is emptied, "^C" and a line end are written, `routine` runs (may be null), the
// terminal is restored, "^C" stays visible, and the program exits with `exit_code`.
void set_break_handler(void (*routine)(), int exit_code);

// ---- Screen ----------------------------------------------------------------------------

void textmode(int mode);
void clrscr();
void clreol();
void gotoxy(int x, int y);
int wherex();
int wherey();
void textcolor(int c);
void textbackground(int c);
// Writes one byte at the cursor in the current attribute (CR, LF, BS, BEL act).
void putch(int c);
// printf at the cursor through putch.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the bytes of `s` through putch.
void cputs(const char* s);
void cwrite(const char* s, size_t n);
// Copies a whole ScreenImage (4000 bytes) to the cells; with_scratch also the two
// scratch bytes behind it (4002). No cursor move, no scroll.
void puttext(const uint8_t* image, bool with_scratch = false);
void gettext(uint8_t* image, bool with_scratch = false);
void set_cursor_shape(uint8_t start, uint8_t end);
// The byte that stands for the BIOS video control byte (0x40:0x87).
uint8_t& bios_video_control();
// Current text attribute.
TextAttribute text_attribute();
void set_text_attribute(TextAttribute a);

// ---- Time and keyboard -------------------------------------------------------------

void delay(unsigned ms);
bool kbhit();
KeyCode getch();
// Echoed line input at the cursor (see read_line.cpp); at most 126 characters, cut to max.
// The second code of an extended key that a getch left unread is dropped, never taken.
std::string read_line(size_t max);
// True when keys come from a source that has ended (redirected input at its end, or a
// test script that has run out) and no key waits.
bool input_ended();
// Milliseconds on the console's clock (virtual in tests).
uint64_t clock_ms();

// ---- Standard output ---------------------------------------------------------------

// Writes to standard output: on the screen through the console's ANSI.SYS interpreter when
// standard output is the console, else the bytes unchanged. Every write reaches the screen
// at once. LF is written as CR LF, as the C runtime's text mode did.
void std_write(const char* s, size_t n);
void std_puts(const char* s);
// True when standard output is drawn on the console's screen (not redirected).
bool std_output_is_screen();
int std_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Hooks ---------------------------------------------------------------------------

// Timer tick (18.2 per second) and keyboard event handlers. Installing returns the
// previous handler, which the new one calls to chain. The innermost keyboard handler puts
// the key into the queue that kbhit and getch read. Handlers run between console
// operations, never inside one, and never overlap.
using TickHandler = void (*)();
using KeyHandler = void (*)(const KeyEvent&);
TickHandler on_timer_tick(TickHandler handler);
KeyHandler on_key_event(KeyHandler handler);
// Timer ticks delivered since the console opened.
uint64_t ticks_delivered();

}  // namespace console
