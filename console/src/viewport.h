// The window a terminal smaller than the text mode shows onto the screen model: which part
// of the model fits, and where that window sits so the cursor (also a hidden one: it is where
// the program writes) stays inside it, and where it sits in a terminal larger than it. Pure
// functions of sizes and positions, and the origins of every window size as they followed
// the cursor; the presenter draws what they choose. The model never changes for it.
#pragma once

namespace console {

// Below this the terminal gets a message instead of a window: a smaller window shows too
// little of any screen to be of use.
constexpr int kMinViewCols = 20, kMinViewRows = 5;

// How a mode fits a terminal: terminal columns per cell (40-column modes take two when the
// terminal is wide enough for that) and the window's size in cells.
struct ViewLayout {
  int scale = 1;
  int cols = 0, rows = 0;  // at most the mode's size
  bool usable = true;      // false: the terminal is too small for a window
};
ViewLayout view_layout(int mode_cols, int mode_rows, int term_cols, int term_rows);

// The model cell (1-based column, row) shown in the window's top-left corner.
struct ViewOrigin {
  int x = 1, y = 1;
  bool operator==(const ViewOrigin& o) const { return x == o.x && y == o.y; }
};

// Where the window goes next: where it was, moved only as far as needed to hold the cursor,
// and kept on the model.
ViewOrigin view_follow(int cursor_x, int cursor_y, int mode_cols, int mode_rows, int win_cols,
                       int win_rows, ViewOrigin old);

// The window's origin for every size a terminal can give it, each following the cursor
// from the first present on. A resize takes the origin of its new size, so the window is
// where a start at that size would have had it: the same screen looks the same however
// the terminal came to its size.
class ViewOrigins {
 public:
  ViewOrigins();
  // Every size's window follows the cursor of a screen of this mode.
  void follow(int cursor_x, int cursor_y, int mode_cols, int mode_rows);
  ViewOrigin at(int win_cols, int win_rows) const;

 private:
  static constexpr int kMaxLength = 80;  // the widest mode; the tallest has 50 rows
  int x_[kMaxLength + 1], y_[kMaxLength + 1];  // by the window's width, by its height
};

// Where a window of `win_cols` terminal columns by `win_rows` rows sits in the terminal:
// centred, the columns and rows before it (0 when it fills that side).
struct ViewPlace {
  int left = 0, top = 0;
};
ViewPlace view_place(int win_cols, int win_rows, int term_cols, int term_rows);

}  // namespace console
