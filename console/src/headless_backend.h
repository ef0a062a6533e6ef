// The headless backend behind headless.h: no display; the screen model is read by whoever
// drives it. Keys come from a script on a virtual clock that jumps straight to the next
// event (tests, am-render, am-shot). A run without a terminal has a backend of its own
// (stream_backend.h).
#pragma once

#include "backend.h"
#include "headless.h"  // KeyScript, HeadlessOptions, console_open_headless

namespace console {

// A headless backend with a virtual clock, driven by `script`.
Backend* make_script_backend(KeyScript script, HeadlessOptions options = {});

}  // namespace console
