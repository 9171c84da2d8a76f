/*
 * Turns readings of the screen into test results, either from one shot or list, or by polling with
 * WaitUntil until the screen is right. A polled check that can fail for several reasons keeps the
 * last mismatch in a string outside its lambda, so a time-out can say what was wrong.
 * WaitForClockOnPrimaryOthersBlack hands that text to its caller; the others report to gtest,
 * where a failed ASSERT leaves only the check it stands in and the calling test goes on.
 */
#include "Checks.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "Figures.h"
#include "SaverWatch.h"

namespace e2e {

std::string WaitForClockOnPrimaryOthersBlack(const std::function<Image(int)>& shot, int outputs,
                                             int primary, const LampPanel& panel,
                                             const std::function<std::string(int)>& name,
                                             std::chrono::milliseconds timeout) {
  std::string problem = "nothing read";
  const bool ok = WaitUntil(
      [&] {
        // The clock is read before the shot and again once the panel is decoded, so the face is
        // compared with a span. With only the later reading, a face that was right when shot could
        // be refused because the second changed meanwhile.
        const ClockTime before = LocalNow();
        const Image primaryShot = shot(primary);
        const std::optional<ClockTime> shown = panel.Read(primaryShot);
        if (!shown || !ShowsTimeBetween(*shown, before, LocalNow())) {
          problem = name(primary) + " (the primary) shows " +
                    (shown ? shown->Text() : std::string("no clock")) + ", the clock says " +
                    before.Text();
          return false;
        }
        std::string first;
        if (panel.LitPixelsOutside(primaryShot, 3, &first) > 0) {
          problem = "the primary is lit outside the panel: " + first;
          return false;
        }
        for (int other = 0; other < outputs; ++other) {
          if (other != primary && PixelsNot(shot(other), Rgb{0, 0, 0}, &first) > 0) {
            problem = name(other) + " is not black: " + first;
            return false;
          }
        }
        return true;
      },
      timeout, std::chrono::milliseconds(50));
  // problem still holds the text of an earlier failed poll after a later one passes, so ok alone
  // decides.
  return ok ? "" : problem;
}

std::optional<double> WaitForFaceUp(Clock::time_point launched, const std::function<bool()>& shown,
                                    const std::function<bool()>& ended,
                                    std::chrono::milliseconds timeout,
                                    std::chrono::milliseconds stays,
                                    const std::function<std::string()>& state,
                                    std::chrono::milliseconds poll) {
  // Calling an empty std::function throws, so the default state is tested first.
  auto said = [&] { return state ? "; " + state() : std::string(); };
  bool face = false;
  WaitUntil(
      [&] {
        // The wait also stops when the program ends, so an early exit does not use up the
        // time-out. face stays outside the lambda to tell the two reasons for stopping apart.
        face = !ended() && shown();
        return face || ended();
      },
      timeout, poll);
  if (!face) {
    ADD_FAILURE() << "no face; ended: " << ended() << said();
    return {};
  }
  // Taken before the stays wait, which must not count: a face up after 400 ms with stays at 2000
  // gives about 400, not 2400.
  const double milliseconds = MillisSince(launched);
  if (!HoldsFor([&] { return !ended(); }, stays)) {
    ADD_FAILURE() << "ended by itself during start-up" << said();
    return {};
  }
  return milliseconds;
}

void ExpectPointerHidden(XSession& x, const std::string& where) {
  const PointerImage pointer = x.Pointer();
  // Visible pixels are counted, not the image's size: a fully transparent 32x32 cursor passes as
  // hidden.
  EXPECT_EQ(pointer.visiblePixels, 0)
      << "pointer shows on " << where << " (" << pointer.width << "x" << pointer.height << ")";
}

void ExpectLampsInPlace(const LampPanel& panel, const Image& shot, double placeTolerance,
                        double size, double sizeTolerance) {
  for (int row = 0; row < 3; ++row) {
    for (int j = 0; j < kRowLamps[row]; ++j) {
      SCOPED_TRACE("row " + std::to_string(row) + " lamp " + std::to_string(j));
      const auto disc = panel.Measure(shot, row, j);
      // Leaves the whole function, so the lamps after a missing one are not measured; the lines
      // below need the value.
      ASSERT_TRUE(disc.has_value());
      EXPECT_NEAR(disc->x, panel.CentreX(j), placeTolerance);
      EXPECT_NEAR(disc->y, panel.CentreY(row), placeTolerance);
      EXPECT_NEAR(disc->width, size, sizeTolerance);
      EXPECT_NEAR(disc->height, size, sizeTolerance);
    }
  }
}

Image ExpectPanelOnThePrimaryOthersBlack(XSession& x, const std::vector<DeskOutput>& outputs,
                                         const LampPanel& panel) {
  Image whole;
  const TimedShot onPrimary = TakeTimedShot(
      [&] {
        // The full capture is kept beside the crop, so the other monitors are judged on the
        // capture the primary came from. outputs must not be empty.
        whole = x.Capture();
        return Crop(whole, outputs.front());
      },
      panel);
  EXPECT_TRUE(onPrimary.shown.has_value()) << "the panel is not where it is centred on the primary";
  // EXPECT does not return, so the checks that need a time read are skipped here; the caller still
  // gets its shot.
  if (!onPrimary.shown) return whole;
  EXPECT_TRUE(onPrimary.ShowsTheTime()) << onPrimary.Said();
  std::string first;
  EXPECT_EQ(panel.LitPixelsOutside(onPrimary.shot, 3, &first), 0) << "primary not black: " << first;
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    EXPECT_EQ(PixelsNot(Crop(whole, outputs[i]), Rgb{0, 0, 0}, &first), 0)
        << "monitor " << i << " not black: " << first;
  }
  return whole;
}

void ExpectEveryMonitorShowsTheRoot(XSession& x, const std::vector<DeskOutput>& outputs) {
  std::string first;
  const bool cleared = WaitUntil(
      [&] {
        const Image now = x.Capture();
        for (const DeskOutput& output : outputs) {
          if (PixelsNot(Crop(now, output), kDeskRoot, &first) > 0) return false;
        }
        return true;
      },
      std::chrono::seconds(5), std::chrono::milliseconds(100));
  EXPECT_TRUE(cleared) << "left on a monitor after the end: " << first;
}

void ExpectSecondsOnTime(const std::vector<SecondChange>& changes, double medianLagBoundMs,
                         const std::string& figure) {
  // Also keeps an empty list away from the median below.
  ASSERT_GE(changes.size(), 9u) << "ten seconds watched";
  std::vector<double> lags;
  for (const SecondChange& change : changes) {
    EXPECT_EQ(change.second, change.wallSecond)
        << "showed " << change.second << " at " << change.LagMs() << " ms past second "
        << change.wallSecond;
    lags.push_back(change.LagMs());
    RecordFigure(figure, change.LagMs());
  }
  // The median lets a single late refresh pass: lags of 20, 25 and 400 ms give 25.
  EXPECT_LT(Median(lags), medianLagBoundMs);
}

void ExpectFastSecondsOnceInStep(const std::vector<SecondChange>& changes) {
  ASSERT_GE(changes.size(), 18u) << "ten seconds watched, twenty of the fast clock";
  for (std::size_t i = 1; i < changes.size(); ++i) {
    // The remainder carries the minute over: after 59 comes (59 + 1) % 60 = 0.
    EXPECT_EQ(changes[i].second, (changes[i - 1].second + 1) % 60) << "change " << i;
    // Measured on steadyMs, not on the sped-up wall clock: changes at 1000 and 1500 give 500,
    // inside the open range 350 to 650.
    const double gap = changes[i].steadyMs - changes[i - 1].steadyMs;
    EXPECT_GT(gap, 350) << "a burst before change " << i;
    EXPECT_LT(gap, 650) << "a stall before change " << i;
  }
}

}  // namespace e2e
