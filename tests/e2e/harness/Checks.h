#pragma once
// What the suites check alike, of the Windows saver and of the native
// program: the face coming up after a launch, the pointer hidden, the lamps
// in place, a desk's monitors, the second lamps on time, and the bounds of an
// end.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DummyDesk.h"
#include "LampPanel.h"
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
// then it does not end within `stays`: start-up's last moments, which
// nothing shows and the caller names (0 where the face is all it waits for).
// The milliseconds from `launched` to the face; nothing otherwise, with a
// failure that `state` (when given) adds the program's state to.
std::optional<double> WaitForFaceUp(Clock::time_point launched, const std::function<bool()>& shown,
                                    const std::function<bool()>& ended,
                                    std::chrono::milliseconds timeout,
                                    std::chrono::milliseconds stays,
                                    const std::function<std::string()>& state = {},
                                    std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// The pointer shows no pixel (XFixes' cursor image); where names the place.
void ExpectPointerHidden(XSession& x, const std::string& where);

// Each lamp's disc stands where the panel puts it (within placeTolerance
// pixels) and is size pixels wide and high (within sizeTolerance).
void ExpectLampsInPlace(const LampPanel& panel, const Image& shot, double placeTolerance,
                        double size, double sizeTolerance);

// A shot of a desk of several monitors, taken between two readings of the
// clock: the time on the primary (the first output), black around its panel,
// and every other monitor black. The whole shot, for a caller that keeps it.
Image ExpectPanelOnThePrimaryOthersBlack(XSession& x, const std::vector<DeskOutput>& outputs,
                                         const LampPanel& panel);
// Every monitor shows the desk's root again (kDeskRoot): nothing of the saver
// is left once it ended.
void ExpectEveryMonitorShowsTheRoot(XSession& x, const std::vector<DeskOutput>& outputs);

// A desk whose outputs are shot one at a time (shot(i): output i as it shows
// now; name(i) names it): within timeout, the time on primary, its shot taken
// between two readings of the clock, nothing lit around its panel, and every
// other output black all over. "" once it holds; else the last problem seen.
std::string WaitForClockOnPrimaryOthersBlack(const std::function<Image(int)>& shot, int outputs,
                                             int primary, const LampPanel& panel,
                                             const std::function<std::string(int)>& name,
                                             std::chrono::milliseconds timeout);

// Each change showed the wall clock's second, and their median lag past the
// full second stays under the bound; each lag recorded as the figure.
void ExpectSecondsOnTime(const std::vector<SecondChange>& changes, double medianLagBoundMs,
                         const std::string& figure);
// Under a wall clock twice as fast: each of its seconds once, in order, one
// refresh (500 ms) apart, neither a burst nor a stall.
void ExpectFastSecondsOnceInStep(const std::vector<SecondChange>& changes);

}  // namespace e2e
