// Nanoseconds per tick on the null desktop, with heap allocations per tick
// as a counter beside them.
#include <benchmark/benchmark.h>

#include <array>
#include <map>

#include "bench/AllocCount.h"
#include "bench/Ticks.h"

namespace {

void RunTicks(benchmark::State& state, bench::Kind kind) {
  // Built before the first reading, so the form's loading and first ticks stay out of the
  // counters.
  bench::Rig rig(kind);
  long n = 0;
  const bench::AllocTotals before = bench::Allocations();
  for (auto _ : state) {
    rig.Step(n++);
    benchmark::ClobberMemory();
  }
  const bench::AllocTotals after = bench::Allocations();
  // Divided by the iteration count: 120 allocations over 60 iterations report 2.
  state.counters["allocs_per_tick"] = benchmark::Counter(
      static_cast<double>(after.count - before.count), benchmark::Counter::kAvgIterations);
  state.counters["bytes_per_tick"] = benchmark::Counter(
      static_cast<double>(after.bytes - before.bytes), benchmark::Counter::kAvgIterations);
}

// The initialiser runs before main, so the benchmarks are registered by the time BENCHMARK_MAIN
// runs them.
const bool registered = [] {
  for (const bench::KindInfo& info : bench::kKinds) {
    benchmark::RegisterBenchmark(info.name, RunTicks, info.kind);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
