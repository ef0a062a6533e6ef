// The one way the console writes a buffer to a file descriptor: the terminal, standard
// output and the files of dosfs all go through it. It makes only async-signal-safe calls
// (write, poll), so a fatal signal's handler puts the terminal back with it too.
#pragma once

#include <cstddef>

namespace console {

// Writes all `n` bytes at `data` to `fd`. A write cut short by a signal (EINTR) or taken
// in part goes on with the rest; a non-blocking descriptor that is full (EAGAIN) is waited
// on until it takes more. 0 when every byte went out, else the errno of the failure (EIO
// for a write that took nothing).
int write_all(int fd, const void* data, size_t n);

// Writes `n` bytes to standard output as they are, whole. A failure (a closed pipe, a full
// disk) loses them and the program goes on, as a DOS program's output was lost.
void write_stdout_all(const char* bytes, size_t n);

}  // namespace console
