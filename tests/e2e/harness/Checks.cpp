#include "Checks.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "Figures.h"

namespace e2e {

std::optional<double> WaitForFaceUp(Clock::time_point launched, const std::function<bool()>& shown,
                                    const std::function<bool()>& ended,
                                    std::chrono::milliseconds timeout,
                                    std::chrono::milliseconds stays,
                                    const std::function<std::string()>& state,
                                    std::chrono::milliseconds poll) {
  auto said = [&] { return state ? "; " + state() : std::string(); };
  bool face = false;
  WaitUntil(
      [&] {
        face = !ended() && shown();
        return face || ended();
      },
      timeout, poll);
  if (!face) {
    ADD_FAILURE() << "no face; ended: " << ended() << said();
    return {};
  }
  const double milliseconds = MillisSince(launched);
  if (WaitUntil(ended, stays)) {
    ADD_FAILURE() << "ended by itself during start-up" << said();
    return {};
  }
  return milliseconds;
}

void ExpectPointerHidden(XSession& x, const std::string& where) {
  const PointerImage pointer = x.Pointer();
  EXPECT_EQ(pointer.visiblePixels, 0)
      << "pointer shows on " << where << " (" << pointer.width << "x" << pointer.height << ")";
}

void ExpectSecondsOnTime(const std::vector<SecondChange>& changes, double medianLagBoundMs,
                         const std::string& figure) {
  ASSERT_GE(changes.size(), 9u) << "ten seconds watched";
  std::vector<double> lags;
  for (const SecondChange& change : changes) {
    EXPECT_EQ(change.second, change.wallSecond)
        << "showed " << change.second << " at " << change.LagMs() << " ms past second "
        << change.wallSecond;
    lags.push_back(change.LagMs());
    RecordFigure(figure, change.LagMs());
  }
  EXPECT_LT(Median(lags), medianLagBoundMs);
}

void ExpectFastSecondsOnceInStep(const std::vector<SecondChange>& changes) {
  ASSERT_GE(changes.size(), 18u) << "ten seconds watched, twenty of the fast clock";
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].second, (changes[i - 1].second + 1) % 60) << "change " << i;
    const double gap = changes[i].steadyMs - changes[i - 1].steadyMs;
    EXPECT_GT(gap, 350) << "a burst before change " << i;
    EXPECT_LT(gap, 650) << "a stall before change " << i;
  }
}

}  // namespace e2e
