// The hack's second lamps change with the wall clock's second: started at
// 0.45 s past a second, watched for ten seconds; and under a wall clock that
// runs twice as fast, each of its seconds shows once, in step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Figures.h"
#include "Files.h"
#include "HackRun.h"
#include "SecondWatch.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kFakeTimeLibrary = FakeTimeLibrary();
// A loaded CI machine's bound; the benchmark reports the real figures.
constexpr double kMedianLagBoundMs = 60;

class HackOnTime : public ::testing::Test {
 protected:
  // Starts the hack at 0.45 s past a second, waits for its face, then watches.
  std::vector<SecondChange> StartAndWatch(const EnvVars& env) {
    const LampPanel panel(x_.Width(), x_.Height(), 1.0);
    WaitForPhase(450);
    run_ = std::make_unique<HackRun>(std::vector<std::string>{"--root"}, env);
    EXPECT_TRUE(WaitForFace(x_, panel, 0, 0, x_.Width(), x_.Height(), seconds(3)).has_value())
        << "no face";
    // Past its first frame: a face left on the root by an earlier run is gone.
    std::this_thread::sleep_for(milliseconds(200));
    SecondWatch watch(HackScreen::Screen().Display(), panel);
    return watch.Watch(seconds(10));
  }

  XSession x_{HackScreen::Screen().Display()};
  std::unique_ptr<HackRun> run_;
};

TEST_F(HackOnTime, EachNewSecondShowsWithinMillisecondsOfTheFullSecond) {
  const std::vector<SecondChange> changes = StartAndWatch({});
  ASSERT_GE(changes.size(), 9u) << "ten seconds watched";
  std::vector<double> lags;
  for (const SecondChange& change : changes) {
    EXPECT_EQ(change.second, change.wallSecond)
        << "showed " << change.second << " at " << change.LagMs() << " ms past second "
        << change.wallSecond;
    lags.push_back(change.LagMs());
    RecordFigure("hack: new second seen past the full second", change.LagMs());
  }
  EXPECT_LT(Median(lags), kMedianLagBoundMs);
  EXPECT_FALSE(run_->process().Exited());
  EXPECT_EQ(run_->Stderr(), "");
}

TEST_F(HackOnTime, AWallClockTwiceAsFastShowsEachOfItsSecondsOnceInStep) {
  ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
  // Its timers keep the real monotonic clock, as the test's waits do.
  const EnvVars env{{"LD_PRELOAD", kFakeTimeLibrary},
                    {"FAKETIME", "+0 x2"},
                    {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  const std::vector<SecondChange> changes = StartAndWatch(env);
  ASSERT_GE(changes.size(), 18u) << "ten seconds watched, twenty of the fast clock";
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].second, (changes[i - 1].second + 1) % 60) << "change " << i;
    const double gap = changes[i].steadyMs - changes[i - 1].steadyMs;
    EXPECT_GT(gap, 350) << "a burst before change " << i;
    EXPECT_LT(gap, 650) << "a stall before change " << i;
  }
  EXPECT_EQ(run_->Stderr(), "");
}

}  // namespace
}  // namespace e2e
