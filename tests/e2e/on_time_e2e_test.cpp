// The saver's second lamps change with the wall clock's second: started at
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

#include "E2eEnvironment.h"
#include "Figures.h"
#include "Files.h"
#include "SaverWatch.h"
#include "SecondWatch.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kWidth = 1280, kHeight = 720;
const std::string kFakeTimeLibrary = FakeTimeLibrary();
// A loaded CI machine's bound; the benchmark reports the real figures.
constexpr double kMedianLagBoundMs = 100;

class OnTime : public ::testing::Test {
 protected:
  void TearDown() override {
    if (saver_) saver_->Kill();
  }

  // Starts the saver at 0.45 s past a second, waits for its face, then watches.
  std::vector<SecondChange> StartAndWatch(const EnvVars& extra) {
    Env().UseScreen(kWidth, kHeight);
    Env().X().MoveTo(kWidth / 5, kHeight / 5);
    const SaverCopy copy = Env().InstallSaver();
    const LampPanel panel(kWidth, kHeight, 1.0);
    WaitForPhase(450);
    saver_ = std::make_unique<WineRun>(Env().Launch(copy.windowsPath, " /s", extra));
    EXPECT_TRUE(WaitForLamps(*saver_, Env().X(), panel, seconds(20)).has_value())
        << "no face; ended: " << saver_->Ended();
    std::this_thread::sleep_for(milliseconds(300));  // start-up's last steps
    SecondWatch watch(Env().Screen().Display(), panel);
    std::vector<SecondChange> changes = watch.Watch(seconds(10));
    EXPECT_FALSE(saver_->Ended()) << "ended while watched";
    return changes;
  }

  std::unique_ptr<WineRun> saver_;
};

TEST_F(OnTime, EachNewSecondShowsWithinMillisecondsOfTheFullSecond) {
  const std::vector<SecondChange> changes = StartAndWatch({});
  ASSERT_GE(changes.size(), 9u) << "ten seconds watched";
  std::vector<double> lags;
  for (const SecondChange& change : changes) {
    EXPECT_EQ(change.second, change.wallSecond)
        << "showed " << change.second << " at " << change.LagMs() << " ms past second "
        << change.wallSecond;
    lags.push_back(change.LagMs());
    RecordFigure("new second seen past the full second", change.LagMs());
  }
  EXPECT_LT(Median(lags), kMedianLagBoundMs);
}

TEST_F(OnTime, AWallClockTwiceAsFastShowsEachOfItsSecondsOnceInStep) {
  ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
  // Only the wall clock runs fast: Wine's timers keep the monotonic one.
  const EnvVars extra{{"LD_PRELOAD", kFakeTimeLibrary},
                      {"FAKETIME", "+0 x2"},
                      {"NO_FAKE_STAT", "1"},
                      {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  const std::vector<SecondChange> changes = StartAndWatch(extra);
  ASSERT_GE(changes.size(), 18u) << "ten seconds watched, twenty of the fast clock";
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].second, (changes[i - 1].second + 1) % 60) << "change " << i;
    const double gap = changes[i].steadyMs - changes[i - 1].steadyMs;
    EXPECT_GT(gap, 350) << "a burst before change " << i;
    EXPECT_LT(gap, 650) << "a stall before change " << i;
  }
}

}  // namespace
}  // namespace e2e
