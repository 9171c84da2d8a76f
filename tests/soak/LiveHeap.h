#pragma once
// Live heap allocations of the whole process, counted through the
// sanitizer's allocation hooks.
#include <cstddef>

namespace soak {

struct HeapReading {
  long long blocks = 0;   // allocations not yet freed
  std::size_t bytes = 0;  // their size, as the sanitizer's allocator counts it
};

// Starts counting; allocations made before the call are not seen.
void StartHeapCount();
HeapReading ReadHeap();

}  // namespace soak
