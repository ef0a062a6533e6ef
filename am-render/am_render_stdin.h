// FILE "-": the renderer reads a named file, so standard input is first copied whole into
// a temporary file, removed again at the end (also when a signal ends the program).
#pragma once

#include <string>

namespace am_render {

// Copies standard input into a new file in TMPDIR (or /tmp); its path in `path`.
bool copy_stdin(std::string& path, std::string& error);
// Removes the copy, if there is one. Safe in a signal handler.
void remove_stdin_copy();

}  // namespace am_render
