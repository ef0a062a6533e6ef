/*
 * Works out which part of a text mode a terminal shows and where it sits, treating columns and
 * rows separately. view_layout sizes the window and follow_axis slides an origin just far enough
 * to hold the cursor. ViewOrigins repeats that for each length from 1 to 80, so a resize finds its
 * origin ready.
 */
#include "viewport.h"

#include <algorithm>

namespace console {
namespace {

constexpr int kWideModeCols = 40;  // modes this narrow may take two columns a cell

// One axis of view_follow: the first model position shown.
int follow_axis(int cursor, int mode_len, int win_len, int old) {
  if (win_len >= mode_len) return 1;
  const int last_origin = mode_len - win_len + 1;
  cursor = std::clamp(cursor, 1, mode_len);
  // The old origin may lie past the end after a mode change, so it is brought back before the
  // cursor is compared with it.
  int o = std::clamp(old, 1, last_origin);
  if (cursor < o) o = cursor;
  else if (cursor > o + win_len - 1) o = cursor - win_len + 1;
  return o;
}

}  // namespace

ViewLayout view_layout(int mode_cols, int mode_rows, int term_cols, int term_rows) {
  ViewLayout l;
  l.scale = (mode_cols <= kWideModeCols && term_cols >= 2 * mode_cols) ? 2 : 1;
  l.cols = std::min(mode_cols, term_cols / l.scale);
  l.rows = std::min(mode_rows, term_rows);
  l.usable = term_cols >= kMinViewCols && term_rows >= kMinViewRows;
  return l;
}

ViewOrigin view_follow(int cursor_x, int cursor_y, int mode_cols, int mode_rows, int win_cols,
                       int win_rows, ViewOrigin old) {
  return {follow_axis(cursor_x, mode_cols, win_cols, old.x),
          follow_axis(cursor_y, mode_rows, win_rows, old.y)};
}

ViewOrigins::ViewOrigins() {
  std::fill(x_, x_ + kMaxLength + 1, 1);
  std::fill(y_, y_ + kMaxLength + 1, 1);
}

void ViewOrigins::follow(int cursor_x, int cursor_y, int mode_cols, int mode_rows) {
  for (int len = 1; len <= kMaxLength; ++len) {
    x_[len] = follow_axis(cursor_x, mode_cols, len, x_[len]);
    y_[len] = follow_axis(cursor_y, mode_rows, len, y_[len]);
  }
}

ViewOrigin ViewOrigins::at(int win_cols, int win_rows) const {
  return {x_[std::clamp(win_cols, 1, kMaxLength)], y_[std::clamp(win_rows, 1, kMaxLength)]};
}

ViewPlace view_place(int win_cols, int win_rows, int term_cols, int term_rows) {
  return {std::max(0, (term_cols - win_cols) / 2), std::max(0, (term_rows - win_rows) / 2)};
}

}  // namespace console
