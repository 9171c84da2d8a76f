#pragma once
// The wall clock as the timers' phase and the form's Now read it: the precise
// CLOCK_REALTIME, not time(), whose coarse second turns several milliseconds
// after the true one.
#include <time.h>

#include <chrono>

namespace desktop::x11 {

// A 32-bit time_t ends in January 2038; the project's CMake asks for 64 bits.
static_assert(sizeof(time_t) >= 8, "time_t must have 64 bits: build with -D_TIME_BITS=64");

inline timespec WallClockNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// Milliseconds since the epoch, rounded down.
inline long long WallClockMs() {
  const timespec now = WallClockNow();
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// std::chrono::steady_clock's clock (CLOCK_MONOTONIC), read inline: a wake
// that only looks at its timers then calls into no library but libc.
struct SteadyClock {
  using duration = std::chrono::steady_clock::duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::steady_clock::time_point;
  static constexpr bool is_steady = true;
  static time_point now() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return time_point(std::chrono::duration_cast<duration>(std::chrono::seconds(now.tv_sec) +
                                                           std::chrono::nanoseconds(now.tv_nsec)));
  }
};

}  // namespace desktop::x11
