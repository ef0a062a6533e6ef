// A gauge of the heap bytes a fuzz target holds: replaces the global operator new and
// delete of the target's binary, so a check can tell buffering that grows with the input
// from buffering that stays bounded.
#pragma once

#include <cstddef>

namespace fuzz {

// Heap bytes held through operator new right now.
size_t heap_live_bytes();

}  // namespace fuzz
