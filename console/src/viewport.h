// The window a terminal smaller than the text mode shows onto the screen model: which part
// of the model fits, and where that window sits so the cursor (also a hidden one: it is where
// the program writes) stays inside it. Pure functions of sizes and positions; the presenter
// draws what they choose. The model never changes for it.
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

}  // namespace console
