// The console: the PC text screen, keyboard, timer and standard input/output that both
// programs were written for, provided on a modern system. The programs include it beside
// the console's other public headers: screen.h (the screen model everything draws into; a
// backend only mirrors it) and video_memory.h, and the file services beside it (dosfs.h and
// dosfs_pack.h, the dosfs library of their own).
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
constexpr KeyCode kShiftF1 = 84, kShiftF2 = 85, kShiftF3 = 86, kShiftF4 = 87, kShiftF5 = 88,
                  kShiftF6 = 89, kShiftF7 = 90, kShiftF8 = 91, kShiftF9 = 92, kShiftF10 = 93,
                  kShiftF11 = 135, kShiftF12 = 136;
constexpr KeyCode kCtrlF1 = 94, kCtrlF2 = 95, kCtrlF3 = 96, kCtrlF4 = 97, kCtrlF5 = 98,
                  kCtrlF6 = 99, kCtrlF7 = 100, kCtrlF8 = 101, kCtrlF9 = 102, kCtrlF10 = 103,
                  kCtrlF11 = 137, kCtrlF12 = 138;
constexpr KeyCode kAltF1 = 104, kAltF2 = 105, kAltF3 = 106, kAltF4 = 107, kAltF5 = 108,
                  kAltF6 = 109, kAltF7 = 110, kAltF8 = 111, kAltF9 = 112, kAltF10 = 113,
                  kAltF11 = 139, kAltF12 = 140;
// Shift does nothing to the grey cursor keys; Ctrl and Alt give codes of their own.
constexpr KeyCode kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118,
                  kCtrlHome = 119, kCtrlPgUp = 132, kCtrlUp = 141, kCtrlDown = 145,
                  kCtrlIns = 146, kCtrlDel = 147;
constexpr KeyCode kAltHome = 151, kAltUp = 152, kAltPgUp = 153, kAltLeft = 155,
                  kAltRight = 157, kAltEnd = 159, kAltDown = 160, kAltPgDn = 161,
                  kAltIns = 162, kAltDel = 163;
constexpr KeyCode kCtrlAt = 3;  // Ctrl+@ (NUL) is an extended key on the PC
constexpr KeyCode kAltBackspace = 14, kShiftTab = 15, kAltEnter = 28, kAltTab = 165;
// Alt with a letter or digit: the code of its key, row by row of the US keyboard from
// its first key (Q, A, backslash; 1 to = on the digit row).
constexpr KeyCode kAltQ = 16, kAltA = 30, kAltBackslash = 43, kAltX = 45, kAlt1 = 120;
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

// Opens the console on the controlling terminal when there is one, else without a display,
// with keys from standard input decoded as redirected input is with a terminal. Idempotent.
void console_open();
// Puts the terminal back as it was. Idempotent; also runs at exit and on fatal signals.
void console_restore();
// The program's last words: restores the terminal, then writes `last_words` to standard
// output (so it stays visible after the alternate screen is gone), then exits with `code`.
[[noreturn]] void console_end(int code, const std::string& last_words);

// Ctrl-Break: Ctrl+C or SIGINT is acted on at the next write or key read (putch, cputs,
// kbhit, getch...), and during a wait (delay, a getch that waits) as it comes. The keyboard
// queue is emptied, "^C" and a line end are written, `routine` runs (may be null), the
// terminal is restored, "^C" stays visible, and the program exits with `exit_code` (255
// until this is called).
void set_break_handler(void (*routine)(), int exit_code);

// ---- Screen ----------------------------------------------------------------------------
// Positions are 1-based: column 1 to 80 (40 in the 40-column modes), row 1 to 25 (50 in
// kModeFont8x8). The current attribute (text_attribute) is the colour of every write.

// Selects a text mode (an unknown one is kModeC80): its geometry, every cell blank in the
// attribute the screen had at start with blink cleared, which becomes the current one;
// cursor at 1,1.
void textmode(int mode);
// Every cell blank in the current attribute; cursor at 1,1.
void clrscr();
// Blanks from the cursor to the end of its row in the current attribute; the cursor stays.
void clreol();
// Moves the cursor to column x, row y. A position off the screen is ignored, not clamped:
// the cursor stays where it was.
void gotoxy(int x, int y);
int wherex();
int wherey();
// Foreground colour c & 15 (0-15, the PC palette), background kept. c of 16 or more
// (BLINK is 128) also sets blink; below 16 blink is cleared.
void textcolor(int c);
// Background colour c & 7 (0-7); foreground and blink kept.
void textbackground(int c);
// Writes one byte at the cursor in the current attribute and moves the cursor on. Written
// in the last column, the cursor goes to column 1 of the next row; below the last row the
// whole screen scrolls up one row, the new row blank in the current attribute. CR goes to
// column 1; LF goes down one row in the same column (scrolling on the last row); BS goes
// left one column, erasing nothing, never past column 1; BEL rings, drawing nothing. Every
// other byte, 0, TAB and ESC included, is drawn as its code page 437 glyph.
void putch(int c);
// printf at the cursor through putch (LF is not written as CR LF).
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the bytes of `s` (up to its NUL), or the n bytes at `s`, through putch.
void cputs(const char* s);
void cwrite(const char* s, size_t n);
// Copies a whole ScreenImage (4000 bytes) to the cells; with_scratch also the two
// scratch bytes behind it (4002). No cursor move, no scroll.
void puttext(const uint8_t* image, bool with_scratch = false);
void gettext(uint8_t* image, bool with_scratch = false);
// The cursor's first and last scan lines, as the BIOS took them; kCursorHidden in `start`
// hides it.
void set_cursor_shape(uint8_t start, uint8_t end);
// The byte that stands for the BIOS video control byte (0x40:0x87).
uint8_t& bios_video_control();
// Current text attribute.
TextAttribute text_attribute();
void set_text_attribute(TextAttribute a);

// ---- Time and keyboard -------------------------------------------------------------
// Keys come from the keyboard queue (64 keys; a key that finds it full is dropped with a
// beep). Timer ticks and keys are handed to the hooks below, in the order they came, every
// few console operations and during waits.

// Waits `ms` milliseconds on the console's clock; keys that come meanwhile are queued. A
// delay that begins within 20 ms of the end of the previous one runs from that end, so a
// loop of short delays keeps its pace. Only a break or a terminating signal cuts it short.
void delay(unsigned ms);
// True when a key waits in the queue. Never waits.
bool kbhit();
// Takes the next key from the queue, waiting for one, without echo. An extended key comes
// as two calls: 0, then its scan code (scan::). When the key source has ended and no key
// waits, returns 27 (Escape) at once, which every screen of both programs takes as the way
// out, so a run never hangs on a key that cannot come.
KeyCode getch();
// Reads a line with echo at the cursor, as DOS did: keys from 32 up are added (at most 126,
// later ones neither kept nor shown), Backspace erases the last, Escape erases the whole
// line, other control keys and extended keys are ignored. Enter ends the line and writes
// CR LF; when the key source ends first, the line so far is returned without them. The
// result is cut to `max` characters. The second code of an extended key that a getch left
// unread is dropped, never taken.
std::string read_line(size_t max);
// True when keys come from a source that has ended (redirected input at its end, or a
// test script that has run out) and no key waits.
bool input_ended();
// Milliseconds on the console's clock (virtual in tests).
uint64_t clock_ms();

// ---- Standard output ---------------------------------------------------------------

// Writes to standard output. When standard output is the console's screen, through the
// console's ANSI.SYS interpreter, drawn into the screen at once, with LF written as CR LF as
// the C runtime's text mode did. Redirected, the bytes go out unchanged and whole; a
// failed write (a closed pipe) loses them and the program goes on.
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
