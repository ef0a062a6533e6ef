// Where a picture stands in a screenshot, each colour channel within a tolerance.
#pragma once

#include "rgb_image.h"

namespace window_shot {

struct PictureMatch {
  bool found = false;
  int x = 0, y = 0;  // the picture's top-left in the shot (found), or the nearest place
  int largest = 0;   // found: the largest channel difference over the picture
  // Not found: the first pixel of the picture (x, y within it) that differs too much at
  // the nearest place, and its colour in the shot and in the picture.
  int bad_x = -1, bad_y = -1;
  uint8_t shot_rgb[3] = {}, picture_rgb[3] = {};
};

// Looks for the first `rows` pixel rows of `picture` (all of it when `rows` is 0 or more
// than it has) in `shot`, every channel of every pixel within `tolerance`.
PictureMatch picture_find(const RgbImage& shot, const RgbImage& picture, int rows, int tolerance);

}  // namespace window_shot
