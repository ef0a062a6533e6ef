// What every fuzz target shares: a check that stays on in every build and ends the run
// loudly, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

// Aborts with the broken invariant and where it was checked.
#define FUZZ_CHECK(cond, what)                                                   \
  do {                                                                           \
    if (!(cond)) {                                                               \
      std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__,       \
                   __LINE__, what, #cond);                                       \
      std::abort();                                                              \
    }                                                                            \
  } while (0)
