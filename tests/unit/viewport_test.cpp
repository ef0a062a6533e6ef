/*
 * Checks the two calculations behind showing a text mode in a smaller terminal: view_layout picks
 * the window's scale and size, and view_follow moves its origin after the cursor. Both are tested
 * as plain functions of their arguments, with the previous origin passed in by the caller.
 */
#include <gtest/gtest.h>

#include "viewport.h"

using namespace console;

// Cursor positions in, window origin out: the window moves only when the cursor would
// leave it, by as little as needed, and never past the model's edges.
TEST(Viewport, FollowsTheCursor) {
  // Positions and origins count from 1. A cursor past the far edge becomes the last visible row or
  // column: row 30 in 25 rows gives 30 - 25 + 1 = 6. The largest origin follows the same sum, so
  // 80 columns in 60 stop at 21. In the last case cursor 99, 0 is taken as 80, 1, which gives 21,
  // 1.
  const struct {
    const char* name;
    int cursor_x, cursor_y, mode_cols, mode_rows, win_cols, win_rows;
    ViewOrigin old, want;
  } cases[] = {
      {"80x25 in 80x24, drawing near the top", 10, 3, 80, 25, 80, 24, {1, 1}, {1, 1}},
      {"80x25 in 80x24, last row still inside", 1, 24, 80, 25, 80, 24, {1, 1}, {1, 1}},
      {"80x25 in 80x24, the marquee row", 1, 25, 80, 25, 80, 24, {1, 1}, {1, 2}},
      {"80x25 in 80x24, back on row 10: no move", 1, 10, 80, 25, 80, 24, {1, 2}, {1, 2}},
      {"80x25 in 80x24, home", 1, 1, 80, 25, 80, 24, {1, 2}, {1, 1}},
      {"40x50 in 25 rows, row 30", 5, 30, 40, 50, 40, 25, {1, 1}, {1, 6}},
      {"40x50 in 25 rows, one row further", 5, 31, 40, 50, 40, 25, {1, 6}, {1, 7}},
      {"40x50 in 25 rows, up inside", 5, 10, 40, 50, 40, 25, {1, 7}, {1, 7}},
      {"40x50 in 25 rows, up past the top", 5, 4, 40, 50, 40, 25, {1, 7}, {1, 4}},
      {"40x50 in 25 rows, last row", 40, 50, 40, 50, 40, 25, {1, 1}, {1, 26}},
      {"narrow: cursor right of the window", 70, 5, 80, 25, 60, 25, {1, 1}, {11, 1}},
      {"narrow: cursor left of the window", 3, 5, 80, 25, 60, 25, {11, 1}, {3, 1}},
      {"both directions at once", 80, 25, 80, 25, 20, 5, {1, 1}, {61, 21}},
      {"an old origin past the edge is pulled back", 40, 12, 80, 25, 60, 20, {50, 9}, {21, 6}},
      {"a window as large as the mode never moves", 80, 25, 80, 25, 80, 25, {5, 5}, {1, 1}},
      {"a cursor off the model counts as on its edge", 99, 0, 80, 25, 60, 20, {1, 3}, {21, 1}},
  };
  for (const auto& c : cases) {
    ViewOrigin got = view_follow(c.cursor_x, c.cursor_y, c.mode_cols, c.mode_rows, c.win_cols,
                                 c.win_rows, c.old);
    EXPECT_EQ(got.x, c.want.x) << c.name;
    EXPECT_EQ(got.y, c.want.y) << c.name;
  }
}

// The window's size for a mode and a terminal, and where a window stops being of use.
TEST(Viewport, Layout) {
  // The wanted values are scale, cols, rows and usable. Cols counts mode cells, not terminal
  // columns, so a 40-column mode at scale 2 has 40 cols while filling 80. A window is still usable
  // at 20 by 5 but not at 19 columns or 4 rows; its size is reported either way.
  const struct {
    int mode_cols, mode_rows, term_cols, term_rows;
    ViewLayout want;
  } cases[] = {
      {80, 25, 80, 25, {1, 80, 25, true}},
      {80, 25, 132, 43, {1, 80, 25, true}},
      {80, 25, 80, 24, {1, 80, 24, true}},
      {80, 25, 20, 5, {1, 20, 5, true}},
      {80, 25, 19, 24, {1, 19, 24, false}},
      {80, 25, 80, 4, {1, 80, 4, false}},
      {80, 25, 1, 1, {1, 1, 1, false}},
      {40, 25, 80, 25, {2, 40, 25, true}},  // doubled when it fits
      {40, 50, 80, 25, {2, 40, 25, true}},
      {40, 25, 79, 25, {1, 40, 25, true}},  // one column a cell when it does not
      {40, 25, 30, 10, {1, 30, 10, true}},
  };
  for (const auto& c : cases) {
    ViewLayout got = view_layout(c.mode_cols, c.mode_rows, c.term_cols, c.term_rows);
    SCOPED_TRACE(testing::Message() << c.mode_cols << "x" << c.mode_rows << " in " << c.term_cols
                                    << "x" << c.term_rows);
    EXPECT_EQ(got.scale, c.want.scale);
    EXPECT_EQ(got.cols, c.want.cols);
    EXPECT_EQ(got.rows, c.want.rows);
    EXPECT_EQ(got.usable, c.want.usable);
  }
}
