// The renderer's escape sequences. Not a general parser on purpose: after the ESC it reads
// one character at a time and the characters read so far decide whether and what to read
// next, each parameter one or two characters long. One function per branch of that
// decision tree, in the order the tree reads. A shape the tree does not know uses up the
// characters read before it gives up; the rest of the file is text.
//
// A sequence cut short by a line end (CR, Ctrl-Z or the end of the data): the read that
// meets the line end gives no character and takes nothing, the sequence ends there with no
// further effect, and the line end is left to the renderer's line-end check. What the
// sequence did before that read stays done, so ESC[1;33;4 at a line end has already set
// the attribute code to 1 but has not applied it; the next colour sequence does.
#include "renderer_state.h"
#include "viewer.h"

namespace amview {
namespace {

constexpr int kRowOne = 1, kColumnOne = 1;
constexpr int kHighestForegroundCode = 39;  // above it a colour code is a background

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_move_letter(int c) { return c == 'A' || c == 'B' || c == 'C' || c == 'D'; }
bool is_h_or_f(int c) { return c == 'H' || c == 'f'; }
// The two places of the tree that accept either case.
bool is_h_or_f_any_case(int c) { return c == 'H' || c == 'h' || c == 'F' || c == 'f'; }

// v(a) and v(a b): the characters converted like a signed integer literal; 0 when they
// are not wholly a number.
int16_t value_of(int a) {
  char s[1] = {static_cast<char>(a)};
  int32_t v;
  dosfs::parse_dos_integer(s, 1, v);
  return static_cast<int16_t>(v);
}
int16_t value_of(int a, int b) {
  char s[2] = {static_cast<char>(a), static_cast<char>(b)};
  int32_t v;
  dosfs::parse_dos_integer(s, 2, v);
  return static_cast<int16_t>(v);
}

// Row r, column c. A target off the screen is ignored by gotoxy, never clamped.
void go_to(int row, int column) { console::gotoxy(column, row); }

// Move up, down, right or left by n; a target off the screen leaves the cursor alone.
void move_by(int letter, int n) {
  int x = console::wherex(), y = console::wherey();
  switch (letter) {
    case 'A': console::gotoxy(x, y - n); break;
    case 'B': console::gotoxy(x, y + n); break;
    case 'C': console::gotoxy(x + n, y); break;
    case 'D': console::gotoxy(x - n, y); break;
  }
}

// Set attribute a: the attribute code, and on 0 the colour codes back to 37 and 40.
void set_attribute(RendererState& r, int16_t a) {
  r.sgr_attribute = a;
  if (a == 0) {
    r.sgr_foreground = kResetForeground;
    r.sgr_background = kResetBackground;
  }
}

// Colour code n: the background when above 39, else the foreground.
void set_colour_code(RendererState& r, int16_t n) {
  if (n > kHighestForegroundCode)
    r.sgr_background = n;
  else
    r.sgr_foreground = n;
}

void apply(const RendererState& r) {
  apply_sgr_colours(r.sgr_attribute, r.sgr_foreground, r.sgr_background);
}

// "=" q x: the text mode that q names; any other q changes nothing. The x is discarded.
void branch_text_mode(RendererState& r) {
  int q, ignored;
  if (!read_char(r, q) || !read_char(r, ignored)) return;
  switch (q) {
    case '0': console::textmode(console::kModeBw40); break;
    case '1': console::textmode(console::kModeC40); break;
    case '2': console::textmode(console::kModeMono); break;
    case '3': console::textmode(console::kModeC80); break;
    case '4': case '5': case '6': console::textmode(console::kModeFont8x8); break;
  }
}

// ";" c2 c3: row 1, column v(c2) when c3 is H or f; else one more character is discarded
// and the column is v(c2 c3).
void branch_semicolon_first(RendererState& r) {
  int c2, c3, ignored;
  if (!read_char(r, c2) || !read_char(r, c3)) return;
  if (is_h_or_f(c3)) {
    go_to(kRowOne, value_of(c2));
    return;
  }
  if (!read_char(r, ignored)) return;
  go_to(kRowOne, value_of(c2, c3));
}

// d ; e ; c5 c6 c7: four parameters when c7 is ";" (the first has no effect), or
// attribute d applied, then attribute e and colour code v(c5 c6) when c7 is "m".
void branch_digit_semicolon_semicolon(RendererState& r, int c1, int c3) {
  int c5, c6, c7;
  if (!read_char(r, c5) || !read_char(r, c6) || !read_char(r, c7)) return;
  if (c7 == ';') {
    int c8, c9, c10;
    if (!read_char(r, c8) || !read_char(r, c9) || !read_char(r, c10)) return;
    r.sgr_attribute = value_of(c3);  // no reset; c1 and c10 have no effect
    r.sgr_foreground = value_of(c5, c6);
    r.sgr_background = value_of(c8, c9);
    apply(r);
  } else if (c7 == 'm') {
    set_attribute(r, value_of(c1));
    apply(r);
    r.sgr_attribute = value_of(c3);  // no reset
    set_colour_code(r, value_of(c5, c6));
    apply(r);
  }
}

// d ; c3 c4 c5 with c4 a digit: n = v(c3 c4) is a column (H, f), a colour code with
// attribute d (m), or the foreground before a background (";").
void branch_digit_semicolon_number(RendererState& r, int c1, int c3, int c4) {
  int c5;
  if (!read_char(r, c5)) return;
  int16_t n = value_of(c3, c4);
  if (is_h_or_f(c5)) {
    go_to(value_of(c1), n);
  } else if (c5 == 'm') {
    r.sgr_attribute = value_of(c1);
    if (n > kHighestForegroundCode) {
      r.sgr_background = n;
      if (r.sgr_attribute == 0) r.sgr_foreground = kResetForeground;
    } else {
      r.sgr_foreground = n;
      if (r.sgr_attribute == 0) r.sgr_background = kResetBackground;
    }
    apply(r);
  } else if (c5 == ';') {
    set_attribute(r, value_of(c1));
    int c6, c7;
    if (!read_char(r, c6) || !read_char(r, c7)) return;
    if (is_digit(c7)) {
      r.sgr_background = value_of(c6, c7);
      r.sgr_foreground = n;
      int ignored;
      if (!read_char(r, ignored)) return;
    }
    apply(r);  // also when c7 is not a digit: n is then not used
  }
}

// d ; c3 ...: row d (c3 H, h, F or f), or on by c4.
void branch_digit_semicolon(RendererState& r, int c1) {
  int c3, c4;
  if (!read_char(r, c3)) return;
  if (is_h_or_f_any_case(c3)) {
    go_to(value_of(c1), kColumnOne);
    return;
  }
  if (!read_char(r, c4)) return;
  if (is_h_or_f(c4)) {
    go_to(value_of(c1), value_of(c3));
  } else if (c4 == ';') {
    branch_digit_semicolon_semicolon(r, c1, c3);
  } else if (is_digit(c4)) {
    branch_digit_semicolon_number(r, c1, c3, c4);
  } else if (c4 == 'm') {
    set_attribute(r, value_of(c1));
    r.sgr_attribute = value_of(c3);  // no reset; applied once
    apply(r);
  }
}

// n n ; c4 ...: row n (c4 H, h, F or f), row n column v(c4) (c5 H or f), or with a digit
// c5 a column v(c4 c5) (c6 H or f) or the colours n and v(c4 c5) (c6 m).
void branch_number_semicolon(RendererState& r, int16_t n) {
  int c4, c5, c6;
  if (!read_char(r, c4)) return;
  if (is_h_or_f_any_case(c4)) {
    go_to(n, kColumnOne);
    return;
  }
  if (!read_char(r, c5)) return;
  if (is_h_or_f(c5)) {
    go_to(n, value_of(c4));
  } else if (is_digit(c5)) {
    if (!read_char(r, c6)) return;
    if (is_h_or_f(c6)) {
      go_to(n, value_of(c4, c5));
    } else if (c6 == 'm') {
      r.sgr_foreground = n;
      r.sgr_background = value_of(c4, c5);
      apply(r);
    }
  }
}

// Two digits: n = v(c1 c2); then row n, a move by n, colour code n, or on after ";". A
// third digit uses up one more character and does nothing.
void branch_two_digits(RendererState& r, int c1, int c2) {
  int16_t n = value_of(c1, c2);
  int c3, ignored;
  if (!read_char(r, c3)) return;
  if (c3 == 'H') {
    go_to(n, kColumnOne);
  } else if (is_move_letter(c3)) {
    move_by(c3, n);
  } else if (c3 == 'm') {
    set_colour_code(r, n);  // the attribute is unchanged
    apply(r);
  } else if (c3 == ';') {
    branch_number_semicolon(r, n);
  } else if (is_digit(c3)) {
    read_char(r, ignored);
  }
}

// A digit first: row, clear, move or attribute by its value, or on after ";" or a
// second digit.
void branch_digit_first(RendererState& r, int c1) {
  int c2;
  if (!read_char(r, c2)) return;
  if (c2 == 'H') {
    go_to(value_of(c1), kColumnOne);
  } else if (c2 == 'J') {
    console::clrscr();  // whatever the digit
    go_to(kRowOne, kColumnOne);
  } else if (is_move_letter(c2)) {
    move_by(c2, value_of(c1));
  } else if (c2 == 'm') {
    set_attribute(r, value_of(c1));
    apply(r);
  } else if (c2 == ';') {
    branch_digit_semicolon(r, c1);
  } else if (is_digit(c2)) {
    branch_two_digits(r, c1, c2);
  }
}

}  // namespace

// After an ESC: the introducer (whatever it is) is discarded, then c1 decides.
void interpret_escape(RendererState& r) {
  int introducer, c1;
  if (!read_char(r, introducer) || !read_char(r, c1)) return;
  if (is_move_letter(c1)) {
    move_by(c1, 1);
  } else if (c1 == 'H') {
    go_to(kRowOne, kColumnOne);
  } else if (c1 == 's') {
    r.saved_x = static_cast<int16_t>(console::wherex());
    r.saved_y = static_cast<int16_t>(console::wherey());
  } else if (c1 == 'u') {
    go_to(r.saved_y, r.saved_x);
  } else if (c1 == 'k') {
    console::clreol();  // only the lower-case letter; "K" does nothing
  } else if (c1 == '=') {
    branch_text_mode(r);
  } else if (c1 == ';') {
    branch_semicolon_first(r);
  } else if (is_digit(c1)) {
    branch_digit_first(r, c1);
  }
}

constexpr int16_t kBrightAttribute = 1, kBlinkAttribute = 5;
constexpr int kBright = 8, kBlink = 128;
constexpr int16_t kFirstForeground = 30, kLastForeground = 37;
constexpr int16_t kFirstBackground = 40, kLastBackground = 47;

// Sets the console's colours from the three codes: bright and blink from the attribute
// (never both), the foreground only for 30-37, the background only for 40-47. Codes out
// of range leave that colour as it is.
void apply_sgr_colours(int16_t attribute, int16_t foreground, int16_t background) {
  int blink = attribute == kBlinkAttribute ? kBlink : 0;
  int bright = attribute == kBrightAttribute ? kBright : 0;
  if (foreground >= kFirstForeground && foreground <= kLastForeground)
    console::textcolor(console::colour::kAnsiPcOrder[foreground - kFirstForeground] + bright + blink);
  if (background >= kFirstBackground && background <= kLastBackground)
    console::textbackground(console::colour::kAnsiPcOrder[background - kFirstBackground]);
}

}  // namespace amview
