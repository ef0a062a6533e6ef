// The ANSI.SYS interpreter of the standard-output channel. The behaviour follows the DOS
// driver byte for byte where art files can tell the difference; the quirks below are kept
// on purpose (each is marked where it happens).
//
// Where this differs from the driver:
//  - TAB is expanded here (DOS expanded it before the driver saw it): blanks in the
//    interpreter's colours up to the next of columns 9, 17, 25, ... counted from the real
//    cursor. Past the last tab stop that is to the end of the row, and with wrap on the
//    cursor then goes on to column 1 of the next row.
//  - Cursor down stops on the last row (the driver let it reach one row below the screen).
//  - Graphics modes of ESC[=nh select 80 x 25 text mode 3; there is no graphics screen.
//  - A scroll blanks the new row in the interpreter's colours in every mode (the driver left
//    modes other than 2 and 3 to the BIOS, which took the colours under the cursor).
//  - ESC[u brings a position saved in a larger mode back onto the screen.
//  - Key reassignment (ESC[...p) is parsed and thrown away, never carried out: it would let
//    any file that is shown remap the user's keys.
#include "ansi_sys.h"

#include <array>

#include "conio.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace console {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07, kBs = 0x08, kTab = 0x09, kLf = 0x0A, kCr = 0x0D;
constexpr int kTabWidth = 8;
constexpr int kBlock = 16;  // bytes the SSE2 path looks at in one step
constexpr size_t kReportBytes = 9;  // ESC [ r r ; c c R CR

// A byte that is simply drawn in the ground state (not ESC and not a control that acts).
constexpr std::array<bool, 256> make_plain_table() {
  std::array<bool, 256> t{};
  for (size_t c = 0; c < 256; ++c) t[c] = true;
  t[kEsc] = t[kBel] = t[kBs] = t[kTab] = t[kLf] = t[kCr] = false;
  return t;
}
constexpr std::array<bool, 256> kPlain = make_plain_table();

// One SGR parameter as the driver applied it: attribute = (attribute & keep) | set.
struct SgrMask {
  uint8_t keep, set;
};

constexpr std::array<SgrMask, 256> make_sgr_table() {
  std::array<SgrMask, 256> t{};
  for (size_t p = 0; p < 256; ++p) t[p] = {0xFF, 0x00};  // every other value is ignored
  t[0] = {0x00, 0x07};                                // light grey on black
  t[1] = {0xFF, 0x08};                                // bright foreground
  t[4] = {0xF8, 0x01};  // underline: on a colour adapter a blue foreground, bright kept
  t[5] = {0xFF, 0x80};  // blink
  t[7] = {0xF8, 0x70};  // reverse: black on light grey, bright and blink kept
  t[8] = {0x88, 0x00};  // concealed: black on black, bright and blink kept
  for (size_t i = 0; i < 8; ++i) {
    uint8_t pc = colour::kAnsiPcOrder[i];
    t[30 + i] = {0xF8, pc};                               // bright, back, blink kept
    t[40 + i] = {0x8F, static_cast<uint8_t>(pc << 4)};  // fore, blink kept
  }
  return t;
}
constexpr std::array<SgrMask, 256> kSgr = make_sgr_table();

// The cursor as the interpreter can use it: always on the current mode's screen.
void clamp_cursor(Screen& s) {
  if (s.cursor_x < 1) s.cursor_x = 1;
  if (s.cursor_x > s.cols) s.cursor_x = s.cols;
  if (s.cursor_y < 1) s.cursor_y = 1;
  if (s.cursor_y > s.rows) s.cursor_y = s.rows;
}

// Parameter i of the finished sequence; one never given reads as 0.
int param(const AnsiSys& a, int i) { return i <= a.param_index ? a.params[i] : 0; }

// The first parameter as a count: missing or 0 means 1.
int count_param(const AnsiSys& a) {
  int n = a.params[0];
  return n == 0 ? 1 : n;
}

// Blanks up to the next tab stop, in the interpreter's colours and with its wrap.
void put_tab(AnsiSys& a, Screen& s) {
  const int blanks = kTabWidth - (s.cursor_x - 1) % kTabWidth;
  for (int i = 0; i < blanks; ++i) screen_put_glyph(s, kBlank, a.attribute, a.wrap);
}

// One byte as the driver's character output handled it: CR, LF, BS, BEL act, TAB is
// expanded, every other byte (ESC included here) is drawn as its code page 437 glyph.
void put_char(AnsiSys& a, Screen& s, uint8_t c, AnsiSysHost& host) {
  switch (c) {
    case kCr:
      s.cursor_x = 1;
      break;
    case kLf:
      screen_line_feed(s, a.attribute);
      break;
    case kBs:
      if (s.cursor_x > 1) --s.cursor_x;  // no erase
      break;
    case kBel:
      host.beep();
      break;
    case kTab:
      put_tab(a, s);
      break;
    default:
      screen_put_glyph(s, c, a.attribute, a.wrap);
      break;
  }
}

// Writes the plain bytes at p (at most `limit`, all within the row) into the cells from
// `cell` on, up to the first byte that is not plain; returns how many it wrote. With SSE2
// sixteen bytes at a time: a block that holds a special byte still writes its leading run
// in one go, the cells after the run keeping what they held.
int copy_plain(uint8_t* cell, const uint8_t* p, int limit, uint8_t attr) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
  const __m128i cell_lo = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  const __m128i cell_hi = _mm_add_epi8(cell_lo, _mm_set1_epi8(8));
  while (limit - i >= kBlock) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i special = _mm_cmpeq_epi8(v, _mm_set1_epi8(kEsc));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(kCr)));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(kLf)));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(kTab)));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(kBs)));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(kBel)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    const __m128i lo = _mm_unpacklo_epi8(v, attrs);  // cells 0..7 as (glyph, attribute)
    const __m128i hi = _mm_unpackhi_epi8(v, attrs);  // cells 8..15
    auto* out = reinterpret_cast<__m128i*>(cell + 2 * i);
    if (mask == 0) {
      _mm_storeu_si128(out, lo);
      _mm_storeu_si128(out + 1, hi);
      i += kBlock;
      continue;
    }
    const int run = __builtin_ctz(mask);
    const __m128i n = _mm_set1_epi8(static_cast<char>(run));
    const __m128i keep_lo = _mm_cmpgt_epi8(n, cell_lo);  // cells before the special byte
    const __m128i keep_hi = _mm_cmpgt_epi8(n, cell_hi);
    const __m128i old_lo = _mm_loadu_si128(out), old_hi = _mm_loadu_si128(out + 1);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keep_lo, lo),  //
                                       _mm_andnot_si128(keep_lo, old_lo)));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_and_si128(keep_hi, hi),  //
                                           _mm_andnot_si128(keep_hi, old_hi)));
    return i + run;
  }
#endif
  while (i < limit && kPlain[p[i]]) {
    cell[2 * i] = p[i];
    cell[2 * i + 1] = attr;
    ++i;
  }
  return i;
}

// Draws the run of plain bytes at p straight into the cells, as far as the current row
// reaches; returns where it stopped. A glyph in the last column moves the cursor on at
// once (wrap on) or leaves it there for the next glyph to overwrite (wrap off).
const uint8_t* put_run(AnsiSys& a, Screen& s, const uint8_t* p, const uint8_t* end) {
  const uint8_t attr = a.attribute;
  uint8_t* cell = cell_at(s, s.cursor_x, s.cursor_y);
  const int room = s.cols - s.cursor_x + 1;
  const size_t avail = static_cast<size_t>(end - p);
  const int limit = avail < static_cast<size_t>(room) ? static_cast<int>(avail) : room;
  const int i = copy_plain(cell, p, limit, attr);
  p += i;
  if (i < room) {
    s.cursor_x += i;
    return p;
  }
  if (a.wrap) {
    s.cursor_x = 1;
    screen_line_feed(s, attr);
    return p;
  }
  s.cursor_x = s.cols;
  uint8_t* last = cell + 2 * (room - 1);
  while (p < end && kPlain[*p]) *last = *p++;  // each overwrites the last column
  return p;
}

// Starts parameter slot a.param_index at 0.
void start_param(AnsiSys& a) { a.params[a.param_index] = 0; }

// The byte after ESC: '[' opens a sequence; another ESC waits again; anything else drops
// the ESC and is processed as usual.
void escape_byte(AnsiSys& a, Screen& s, uint8_t c, AnsiSysHost& host) {
  if (c == '[') {
    a.state = AnsiSysState::params;
    a.param_index = 0;
    start_param(a);
    return;
  }
  if (c == kEsc) return;
  a.state = AnsiSysState::ground;
  put_char(a, s, c, host);
}

// ESC[row;colH and f: a row off the screen makes the whole sequence do nothing; a column
// past the last is the last.
void cursor_position(const AnsiSys& a, Screen& s) {
  const int row = count_param(a);
  if (row > s.rows) return;
  int col = param(a, 1);
  if (col == 0) col = 1;
  if (col > s.cols) col = s.cols;
  s.cursor_x = col;
  s.cursor_y = row;
}

// ESC[nA/B/C/D: n steps, stopping at the screen's edge.
void cursor_move(const AnsiSys& a, Screen& s, int dx, int dy) {
  const int n = count_param(a);
  int x = s.cursor_x + dx * n, y = s.cursor_y + dy * n;
  if (x < 1) x = 1;
  if (x > s.cols) x = s.cols;
  if (y < 1) y = 1;
  if (y > s.rows) y = s.rows;
  s.cursor_x = x;
  s.cursor_y = y;
}

// ESC[...m: every parameter given, in order.
void select_rendition(AnsiSys& a) {
  uint8_t attr = a.attribute;
  for (int i = 0; i <= a.param_index; ++i) {
    const SgrMask m = kSgr[a.params[i]];
    attr = static_cast<uint8_t>((attr & m.keep) | m.set);
  }
  a.attribute = attr;
}

// ESC[=nh and ESC[=nl: only the first parameter counts. 7 sets or clears wrap; a BIOS video
// mode number selects that mode (for l as well as h, as in the driver), which clears the
// screen. 0 and 1 are the 40-column modes; 2 to 6 and 13 to 19 become 80 x 25 mode 3.
void set_mode(AnsiSys& a, Screen& s, bool on) {
  const int m = a.params[0];
  if (m < 7 || (m >= 13 && m <= 19)) {
    screen_set_mode(s, m <= 1 ? m : 3);
  } else if (m == 7) {
    a.wrap = on;
  }
}

// ESC[6n: the position report goes into the keyboard input, as if typed. The driver did
// not look at the parameter, so every ESC[...n reports.
void report_position(const Screen& s, AnsiSysHost& host) {
  const uint8_t report[kReportBytes] = {
      kEsc,
      '[',
      static_cast<uint8_t>('0' + s.cursor_y / 10 % 10),
      static_cast<uint8_t>('0' + s.cursor_y % 10),
      ';',
      static_cast<uint8_t>('0' + s.cursor_x / 10 % 10),
      static_cast<uint8_t>('0' + s.cursor_x % 10),
      'R',
      kCr};
  host.queue_keys(report, sizeof report);
}

// The final byte of ESC[ ... : carries the sequence out. A byte that is no command ends the
// sequence and is output as a character (an ESC among them as its glyph).
void final_byte(AnsiSys& a, Screen& s, uint8_t c, AnsiSysHost& host) {
  a.state = AnsiSysState::ground;
  switch (c) {
    case 'H':  // cursor position
    case 'f':
      cursor_position(a, s);
      break;
    case 'A':  // cursor up
      cursor_move(a, s, 0, -1);
      break;
    case 'B':  // cursor down
      cursor_move(a, s, 0, 1);
      break;
    case 'C':  // cursor forward
      cursor_move(a, s, 1, 0);
      break;
    case 'D':  // cursor back
      cursor_move(a, s, -1, 0);
      break;
    case 'J':  // erase display, whatever the parameter
      screen_fill(s, a.attribute);
      s.cursor_x = 1;
      s.cursor_y = 1;
      break;
    case 'K':  // erase to the end of the line, whatever the parameter
      screen_clear_to_eol(s, s.cursor_x, s.cursor_y, a.attribute);
      break;
    case 'm':  // select graphic rendition
      select_rendition(a);
      break;
    case 'h':  // set mode
      set_mode(a, s, true);
      break;
    case 'l':  // reset mode
      set_mode(a, s, false);
      break;
    case 's':  // save cursor position
      a.saved_x = s.cursor_x;
      a.saved_y = s.cursor_y;
      break;
    case 'u':  // restore cursor position (home when none was saved)
      s.cursor_x = a.saved_x;
      s.cursor_y = a.saved_y;
      clamp_cursor(s);  // saved in a wider or taller mode
      break;
    case 'n':  // device status report
      report_position(s, host);
      break;
    case 'p':  // key reassignment: deliberately never carried out (see the top of the file)
    case 'q':  // extended keyboard switch: nothing to switch here
    case 'R':  // a position report written back: the driver knew it and did nothing
      break;
    default:
      put_char(a, s, c, host);
      break;
  }
}

// Inside ESC[ : builds parameters until the final byte. The parameter being built is kept
// in a local while digits come and stored whenever the loop leaves it.
const uint8_t* run_params(AnsiSys& a, Screen& s, const uint8_t* p, const uint8_t* end,
                          AnsiSysHost& host) {
  uint8_t index = a.param_index;
  uint8_t value = a.params[index];
  while (p < end) {
    const uint8_t c = *p++;
    const unsigned digit = static_cast<unsigned>(c) - '0';
    if (digit <= 9) {
      value = static_cast<uint8_t>(value * 10 + digit);  // one byte: wraps at 256
      continue;
    }
    a.params[index] = value;
    if (c == ';') {
      ++index;  // one byte: the 257th parameter is slot 0 again
      value = 0;
    } else if (c == '=' || c == '?') {
      // ignored wherever they stand
    } else if (c == '"' || c == '\'') {
      a.param_index = index;
      a.quote = c;
      a.state = AnsiSysState::quoted;
      return p;
    } else {
      a.param_index = index;
      final_byte(a, s, c, host);
      return p;
    }
  }
  a.params[index] = value;
  a.param_index = index;
  return p;
}

// Ground state: draws and acts until the data ends or leaves the ground state. A sequence
// that follows at once is parsed here rather than byte by byte through ansi_sys_write.
const uint8_t* run_ground(AnsiSys& a, Screen& s, const uint8_t* p, const uint8_t* end,
                          AnsiSysHost& host) {
  while (p < end) {
    if (kPlain[*p]) {
      p = put_run(a, s, p, end);
      continue;
    }
    const uint8_t c = *p++;
    if (c != kEsc) {
      put_char(a, s, c, host);
      continue;
    }
    a.state = AnsiSysState::escape;
    if (p == end || *p != '[') return p;
    escape_byte(a, s, *p++, host);
    p = run_params(a, s, p, end, host);
    if (a.state != AnsiSysState::ground) return p;
  }
  return p;
}

// Inside a quoted string: every byte up to the closing quote is one parameter.
const uint8_t* run_quoted(AnsiSys& a, const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    const uint8_t c = *p++;
    if (c == a.quote) {
      // The driver took back the empty slot the last character opened. An empty string
      // right after ESC[ so leaves the index at 255, as the driver's did.
      --a.param_index;
      a.state = AnsiSysState::params;
      return p;
    }
    a.params[a.param_index] = c;
    ++a.param_index;
    start_param(a);
  }
  return p;
}

}  // namespace

void ansi_sys_reset(AnsiSys& a) { a = AnsiSys{}; }

void ansi_sys_write(AnsiSys& a, Screen& s, const uint8_t* data, size_t n, AnsiSysHost& host) {
  clamp_cursor(s);
  const uint8_t* p = data;
  const uint8_t* const end = data + n;
  while (p < end) {
    switch (a.state) {
      case AnsiSysState::ground:
        p = run_ground(a, s, p, end, host);
        break;
      case AnsiSysState::escape:
        escape_byte(a, s, *p++, host);
        break;
      case AnsiSysState::params:
        p = run_params(a, s, p, end, host);
        break;
      case AnsiSysState::quoted:
        p = run_quoted(a, p, end);
        break;
    }
  }
}

}  // namespace console
