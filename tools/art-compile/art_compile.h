// The build-time art compiler: the viewer's stored screens from their editable sources
// (.ans files drawn by the console's own standard-output interpreter, and the text form of
// the configuration screen's run-length stream) into a generated C++ source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen.h"

namespace art_compile {

using Bytes = std::vector<uint8_t>;

// Reads a whole file; false (with `error` set) when it cannot be read.
bool read_file(const std::string& path, Bytes& out, std::string& error);

// Draws an .ans source on a fresh headless 80 x 25 screen through standard output, as
// DOS's `type` would have shown it (the data ends at the first Ctrl-Z, so a SAUCE record
// an editor appends is left out), and returns the 4000 cell bytes.
bool draw_ans(const std::string& path, uint8_t image[console::kImageBytes], std::string& error);

// The help image is drawn through the stream decoder, which reads it correctly only while
// every character byte is 32 or more and every attribute byte below 16.
bool check_help_cells(const uint8_t image[console::kImageBytes], std::string& error);

// Turns the text form of a ScreenStream (see amview/art/config_screen.stream) into its bytes.
bool parse_stream_text(const std::string& path, Bytes& out, std::string& error);

}  // namespace art_compile
