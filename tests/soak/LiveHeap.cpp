/*
 * Keeps a count of live blocks that the allocation hooks raise and lower, and pairs it with the
 * allocator's own byte total in each reading. StartHeapCount has to run before the readings mean
 * anything.
 */
#include "tests/soak/LiveHeap.h"

#include <atomic>

// The sanitizer runtime's allocator interface, declared here for want of the header.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_current_allocated_bytes();
}

namespace soak {

namespace {

// Signed, because freeing a block allocated before counting began lowers it too. The hooks run on
// whichever thread allocates, hence the atomic.
std::atomic<long long> liveBlocks{0};

void OnMalloc(const volatile void*, std::size_t) {
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) { liveBlocks.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace

void StartHeapCount() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }

HeapReading ReadHeap() {
  return {liveBlocks.load(std::memory_order_relaxed), __sanitizer_get_current_allocated_bytes()};
}

}  // namespace soak
