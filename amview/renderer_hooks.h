// Three optional hooks of render_file, for tools that print what a file drew (am-render)
// and for tests: two watch the screen, the third takes over a failed read. The viewer sets
// none; with all null the renderer does nothing extra and ends a failed read itself.
#pragma once

#include "screen.h"

namespace amview {

struct RenderHooks {
  // The renderer is about to write a character that scrolls the screen: row 1 as it is
  // now is the row that goes off the top.
  void (*before_scroll)(const console::Screen& screen) = nullptr;
  // The file has been drawn, its last line end written; the marquee has not begun.
  void (*drawn)(const console::Screen& screen) = nullptr;
  // Reading the file failed with DOS error `error`; the renderer ends the program through
  // error_end after this returns. A tool that must go on with other files does not return.
  void (*read_failed)(int error) = nullptr;
};

extern RenderHooks render_hooks;

}  // namespace amview
