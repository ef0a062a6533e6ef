// Video memory: the cells of the text screen, as the DOS programs reached them directly
// beside the conio calls (the screen saver's copies, the stored screens, the renderer's
// look at what it drew). It is the screen model itself: what a program changes here shows
// at the next flush of the display; no cursor moves and nothing scrolls.
#pragma once

#include "screen.h"

namespace console {

// The screen model: 4000 cell bytes and the two scratch bytes behind them, mode, cursor.
Screen& video_memory();

}  // namespace console
