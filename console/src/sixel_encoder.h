// Sixel's side of image_encoder.h: patches drawn as sixel images over what the terminal
// shows (P2=1: pixels not drawn stay as they are), with only the colours they use,
// run-length repeats, and every colour of a band only from its first column to its last.
//
// An image starts at the cursor's cell, in whole cells: the encoder keeps a copy of the
// window's pixels and draws the cells a patch touches from it (mlterm shows a cell an
// image covers only in part with the background in the rest). An image that reaches the
// last text line scrolls the screen by one line (xterm -ti vt340 when a band starts in it,
// mlterm always), so the last line's cells go up as an image of exactly that line (more
// than one band: both terminals then scroll exactly once), the scroll is undone (SD, which
// moves images too) and the top line, lost to it, is drawn again from the copy. Sixel
// display mode (DECSDM) does not help: xterm cuts an image inside the last line after its
// first band, and mlterm blanks every cell of the image's rectangle from the top-left.
// xterm takes no image larger than its maxGraphicSize (1000x1000 unless set), so images
// are tiles no larger. mlterm keeps every image not wholly drawn over and, past some 450,
// shows no new one: after a few hundred images the whole window goes up again over them.
#pragma once

#include <memory>

#include "image_encoder.h"

namespace console {

// The largest image, in pixels each way.
constexpr int kSixelTilePx = 1000;

std::unique_ptr<ImageEncoder> make_sixel_encoder();

}  // namespace console
