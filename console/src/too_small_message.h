// What a terminal too small for a window shows instead: the sizes needed and had, in as
// many of its rows and columns as it has, shortened only as far as it must be.
#pragma once

#include <string>
#include <vector>

namespace console {

// The lines of the message for a terminal of `cols` x `rows` (each line at most `cols`
// long, at most `rows` of them, at least one).
std::vector<std::string> too_small_lines(int cols, int rows);

}  // namespace console
