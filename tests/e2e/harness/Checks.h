#pragma once
// What the suites check alike, of the Windows saver and of the native
// program: the face coming up after a launch, the pointer hidden, the second
// lamps on time, and the bounds of an end.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SecondWatch.h"
#include "Wait.h"
#include "XSession.h"

namespace e2e {

// How long an input may take to end a saver: its 100 ms poll (the Windows
// watchdog's), with room for a loaded machine.
constexpr auto kEndWithin = std::chrono::seconds(3);
// How long a saver must go on running after an input that must not end it.
constexpr auto kStaysFor = std::chrono::seconds(2);
// The Windows saver compares a move with the pointer its watchdog's first
// ticks recorded, and a move before them with nothing: pointer tests give
// those ticks (which show nowhere) ample time.
constexpr auto kRecordTicks = std::chrono::milliseconds(1000);

// A program just launched, as a person sees it start: within the time-out
// `shown` (its face read off the screen) holds while `ended` does not, and
// then it does not end within `stays`, the start-up's last moments that the
// caller names. The milliseconds from `launched` to the face; nothing, with a
// failure that `state` (when given) adds the program's state to, otherwise.
std::optional<double> WaitForFaceUp(Clock::time_point launched, const std::function<bool()>& shown,
                                    const std::function<bool()>& ended,
                                    std::chrono::milliseconds timeout,
                                    std::chrono::milliseconds stays,
                                    const std::function<std::string()>& state = {},
                                    std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// The pointer shows no pixel (XFixes' cursor image); where names the place.
void ExpectPointerHidden(XSession& x, const std::string& where);

// Each change showed the wall clock's second, and their median lag past the
// full second stays under the bound; each lag recorded as the figure.
void ExpectSecondsOnTime(const std::vector<SecondChange>& changes, double medianLagBoundMs,
                         const std::string& figure);
// Under a wall clock twice as fast: each of its seconds once, in order, one
// refresh (500 ms) apart, neither a burst nor a stall.
void ExpectFastSecondsOnceInStep(const std::vector<SecondChange>& changes);

}  // namespace e2e
