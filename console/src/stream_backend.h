// The backend of a run without a terminal (CI, cron, ssh without a tty): the real clock,
// keys from a file descriptor, nothing displayed.
#pragma once

#include "backend.h"

namespace console {

// A backend with keys read from `fd` and decoded as the terminal backend decodes
// redirected input (redirected_key_decoder.h), so the same input gives the same keys with
// a terminal and without one. Standard output is the screen only when it is a terminal.
Backend* make_stream_backend(int fd);

}  // namespace console
