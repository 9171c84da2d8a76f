#pragma once
// Heap allocations made by this process so far, counted by the bench
// binaries' own operator new.
#include <cstdint>

namespace bench {

struct AllocTotals {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

AllocTotals Allocations();

}  // namespace bench
