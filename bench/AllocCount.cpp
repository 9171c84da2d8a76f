// Replaces the global allocation functions with counting ones; linked into
// every bench binary through Allocations().
#include "bench/AllocCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed order is enough because the counters guard no other data; each addition is still atomic.
std::atomic<std::uint64_t> allocCount{0};
std::atomic<std::uint64_t> allocBytes{0};

void* Allocate(std::size_t size) {
  // Counted before malloc is tried, so a request that fails is in the totals too.
  allocCount.fetch_add(1, std::memory_order_relaxed);
  allocBytes.fetch_add(size, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure, so an empty request asks for one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  allocCount.fetch_add(1, std::memory_order_relaxed);
  // Adds the size asked for, not the rounded one: 40 bytes aligned to 32 count as 40 though 64 are
  // allocated.
  allocBytes.fetch_add(size, std::memory_order_relaxed);
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  // A size of 0 rounds to 0, so one full alignment unit is requested instead.
  if (void* p = std::aligned_alloc(alignment, rounded ? rounded : alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace bench {

// The two loads are separate, so an allocation on another thread between them can show in the
// bytes but not in the count.
AllocTotals Allocations() {
  return {allocCount.load(std::memory_order_relaxed), allocBytes.load(std::memory_order_relaxed)};
}

}  // namespace bench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Allocate reports failure by throwing, and an exception leaving a noexcept function would
// terminate the process, so it becomes a null result here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
// Both malloc and aligned_alloc memory goes back through free, so all forms of delete are alike.
// None lowers the counters: the totals are allocations made, not memory in use.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
