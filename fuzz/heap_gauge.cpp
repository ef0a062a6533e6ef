/*
 * Counts heap bytes held through global new and delete: allocation stores the requested size in a
 * header before the block, and release reads it back to lower one shared atomic total.
 */
#include "heap_gauge.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kHeader = alignof(std::max_align_t);  // keeps the block's alignment
// Constant-initialized, so allocations by static constructors in other files are counted too.
std::atomic<size_t> live{0};

// A block with its size in front of it.
void* gauged_alloc(size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) return nullptr;
  *static_cast<size_t*>(p) = n;
  // Counts the request alone: with a 16-byte header, 100 bytes take 116 from malloc but add 100.
  live += n;
  return static_cast<char*>(p) + kHeader;
}

void gauged_free(void* q) {
  if (!q) return;
  // The pointer must come from gauged_alloc, or this step back misses the stored size and malloc's
  // own address.
  void* p = static_cast<char*>(q) - kHeader;
  live -= *static_cast<size_t*>(p);
  std::free(p);
}

}  // namespace

namespace fuzz {
size_t heap_live_bytes() { return live.load(); }
}  // namespace fuzz

void* operator new(size_t n) {
  void* p = gauged_alloc(n);
  if (!p) std::abort();  // nothing in the project throws; running out is the end
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return gauged_alloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return gauged_alloc(n); }
void operator delete(void* p) noexcept { gauged_free(p); }
void operator delete[](void* p) noexcept { gauged_free(p); }
// The size passed in is ignored; the header already holds it.
void operator delete(void* p, size_t) noexcept { gauged_free(p); }
void operator delete[](void* p, size_t) noexcept { gauged_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { gauged_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { gauged_free(p); }
