// The backends' clock: microseconds since some fixed point, never going back (a vDSO call,
// no system call).
#pragma once

#include <time.h>

#include <cstdint>

namespace console {

inline int64_t monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace console
