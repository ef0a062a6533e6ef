// Output files written whole or not at all: into a hidden temporary beside the target,
// renamed over it only when every byte is written and flushed. On any failure the old file
// stays byte for byte and the temporary is gone; a target that is not a regular file (a
// directory, a device, a FIFO, a dangling symbolic link) is refused and left alone.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace safe_output {

// Writes the file's bytes to `out`; false with a message in `error` when it cannot.
using Writer = std::function<bool(FILE* out, std::string& error)>;

// Writes `path` with `write`. False with a message in `error` naming the file (with its
// control bytes escaped) when anything fails.
bool write_file(const std::string& path, const Writer& write, std::string& error);

// The temporary being written at this moment, or "" (for a signal handler that must remove
// it before the process ends: it is a plain array, set and cleared around each write).
const char* temporary_in_progress();

}  // namespace safe_output
