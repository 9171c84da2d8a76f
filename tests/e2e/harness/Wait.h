#pragma once
// How the tests wait: on conditions. WaitUntil polls for one until a
// time-out; HoldsFor watches one that must keep holding through a span, and
// fails as soon as it breaks. A span is there only where it is the test (the
// saver must still run a second after a click) or a program's own timing that
// nothing shows (a daemon that ignores input for 2 s after it blanked), and
// its caller says which. No test sleeps for a fixed time otherwise: the
// sleeps left are these polls, SecondWatch's pace of samples, and
// WaitForPhase (SecondWatch.h), which waits for a phase of the wall clock it
// computes.
#include <chrono>
#include <thread>

namespace e2e {

using Clock = std::chrono::steady_clock;

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

// True when the condition held at every poll through the span.
template <class Condition>
bool HoldsFor(Condition condition, std::chrono::milliseconds span,
              std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  return !WaitUntil([&] { return !condition(); }, span, poll);
}

inline double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace e2e
