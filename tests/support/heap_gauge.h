// A gauge of the heap a process holds, for the benchmarks' figures and the fuzz targets'
// bounds: every malloc, calloc, realloc and free of the process is counted (operator new
// and C libraries such as libarchive alike). Under AddressSanitizer, which owns malloc,
// the sanitizer's own count gives the bytes held and no peak is kept.
#pragma once

#include <cstddef>

namespace heap_gauge {

// Heap bytes held right now.
size_t live_bytes();
// The most held at once since the last reset_peak (0 under AddressSanitizer).
size_t peak_bytes();
// Starts a new peak from what is held now.
void reset_peak();

}  // namespace heap_gauge
