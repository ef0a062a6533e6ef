#include <gtest/gtest.h>

#include "screen.h"

using namespace console;

TEST(Screen, GlyphInLastColumnWrapsAndScrollsAtOnce) {
  Screen s;
  screen_set_mode(s, 3);
  s.cursor_x = 80;
  s.cursor_y = 25;
  *cell_at(s, 1, 2) = 'X';
  screen_put_glyph(s, 'A', 0x1E);
  EXPECT_EQ(s.cursor_x, 1);
  EXPECT_EQ(s.cursor_y, 25);
  EXPECT_EQ(*cell_at(s, 80, 24), 'A');
  EXPECT_EQ(*cell_at(s, 1, 1), 'X');          // row 2 moved up
  EXPECT_EQ(cell_at(s, 1, 25)[1], 0x1E);      // new row in the writer's attribute
}
