// Deterministic figures per tick: heap allocations, counted here, and
// instructions, when run under valgrind --tool=callgrind --instr-atstart=no
// (each kind's ticks are dumped as "<kind>:<ticks>"; outside valgrind the
// requests do nothing).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else  // without valgrind's header only the allocations are counted
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/AllocCount.h"
#include "bench/Ticks.h"

namespace {

constexpr long kTicks = 60;  // one minute of seconds for the changing kind

// What each tick must do to the lamps: a scenario that drifts from what it
// claims to measure stops the run.
bool LampChangesAsClaimed(bench::Kind kind, int changed) {
  switch (kind) {
    case bench::Kind::RefreshMidnight:
      return changed == 14;
    case bench::Kind::RefreshNextSecond:
      return changed >= 1;  // bit 0 of the second flips
    default:
      return changed == 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : kTicks;
  std::printf("%-28s %6s %12s %10s %14s %12s\n", "kind", "ticks", "allocs/tick", "max/tick",
              "bytes/tick", "lamps/tick");
  for (const bench::KindInfo& info : bench::kKinds) {
    bench::Rig rig(info.kind);
    std::uint64_t allocs = 0, bytes = 0, maxAllocs = 0;
    long lamps = 0;
    for (long n = 0; n < ticks; ++n) {
      rig.SetUp(n);
      const std::array<char, 17> shownBefore = rig.LampTags();
      const bench::AllocTotals before = bench::Allocations();
      CALLGRIND_START_INSTRUMENTATION;
      rig.Tick();
      CALLGRIND_STOP_INSTRUMENTATION;
      const bench::AllocTotals after = bench::Allocations();
      allocs += after.count - before.count;
      bytes += after.bytes - before.bytes;
      maxAllocs = std::max<std::uint64_t>(maxAllocs, after.count - before.count);
      const int changed = bench::Rig::Changed(shownBefore, rig.LampTags());
      if (!LampChangesAsClaimed(info.kind, changed)) {
        std::fprintf(stderr, "tick_counts: %s tick %ld changed %d lamps\n", info.name, n, changed);
        return 1;
      }
      lamps += changed;
    }
    const std::string dumpName = std::string(info.name) + ":" + std::to_string(ticks);
    CALLGRIND_DUMP_STATS_AT(dumpName.c_str());
    std::printf("%-28s %6ld %12.2f %10llu %14.1f %12.2f\n", info.name, ticks,
                static_cast<double>(allocs) / ticks, static_cast<unsigned long long>(maxAllocs),
                static_cast<double>(bytes) / ticks, static_cast<double>(lamps) / ticks);
  }
  return 0;
}
