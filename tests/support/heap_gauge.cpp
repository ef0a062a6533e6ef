// The heap gauge: glibc's allocator wrapped, every block counted at its usable size; under
// AddressSanitizer the sanitizer's allocator statistics instead.
#include "heap_gauge.h"

#if defined(__SANITIZE_ADDRESS__)
#define AM_HEAP_GAUGE_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC sets __SANITIZE_ADDRESS__ while Clang answers through __has_feature. The test is nested,
// since a preprocessor without __has_feature could not parse the call.
#define AM_HEAP_GAUGE_SANITIZER 1
#endif
#endif

#ifdef AM_HEAP_GAUGE_SANITIZER

#include <sanitizer/allocator_interface.h>

namespace heap_gauge {
size_t live_bytes() { return __sanitizer_get_current_allocated_bytes(); }
size_t peak_bytes() { return 0; }
void reset_peak() {}
}  // namespace heap_gauge

#else

#include <malloc.h>

#include <cerrno>

extern "C" {
// The wrappers below reach the allocator through these names, as a call to malloc from inside
// malloc would recurse.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
size_t heap_in_use = 0;
size_t heap_peak = 0;

// Adds a block at its usable size, which may exceed the size asked for. uncount reads the same
// figure again, so no size has to be stored beside the block.
void* counted(void* p) {
  if (p != nullptr) {
    heap_in_use += malloc_usable_size(p);
    if (heap_in_use > heap_peak) heap_peak = heap_in_use;
  }
  return p;
}
void uncount(void* p) {
  if (p != nullptr) heap_in_use -= malloc_usable_size(p);
}
}  // namespace

extern "C" {
void* malloc(size_t n) { return counted(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) { return counted(__libc_calloc(n, size)); }
void* realloc(void* p, size_t n) {
  // Read before the call, which may free the old block and with it the size.
  uncount(p);
  void* q = __libc_realloc(p, n);
  if (q == nullptr && n != 0) return counted(p);  // the old block stays
  return counted(q);
}
void free(void* p) {
  uncount(p);
  __libc_free(p);
}
void* memalign(size_t align, size_t n) { return counted(__libc_memalign(align, n)); }
void* aligned_alloc(size_t align, size_t n) { return counted(__libc_memalign(align, n)); }
int posix_memalign(void** out, size_t align, size_t n) {
  void* p = counted(__libc_memalign(align, n));
  // Failure is told by the return value, and *out is then left alone.
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace heap_gauge {
size_t live_bytes() { return heap_in_use; }
size_t peak_bytes() { return heap_peak; }
// The peak restarts at what is held, not at 0, so it is not below live_bytes.
void reset_peak() { heap_peak = heap_in_use; }
}  // namespace heap_gauge

#endif
