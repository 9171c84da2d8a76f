#pragma once
// The wall clock as the timers' phase and the form's Now read it: the precise
// CLOCK_REALTIME, not time(), whose coarse second turns several milliseconds
// after the true one.
#include <time.h>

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

}  // namespace desktop::x11
