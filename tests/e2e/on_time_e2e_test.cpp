// The saver's second lamps change with the wall clock's second: started at
// 0.45 s past a second, watched for ten seconds; and under a wall clock that
// runs twice as fast, each of its seconds shows once, in step.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Checks.h"
#include "E2eEnvironment.h"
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
    // Through start-up's last steps (focus, activation), which show nowhere.
    WaitForFaceUp(
        saver_->Started(), [&] { return LampsShown(Env().X(), panel); },
        [&] { return saver_->Ended(); }, seconds(20), milliseconds(300));
    SecondWatch watch(Env().Screen().Display(), panel);
    std::vector<SecondChange> changes = watch.Watch(seconds(10));
    EXPECT_FALSE(saver_->Ended()) << "ended while watched";
    return changes;
  }

  std::unique_ptr<WineRun> saver_;
};

TEST_F(OnTime, EachNewSecondShowsWithinMillisecondsOfTheFullSecond) {
  ExpectSecondsOnTime(StartAndWatch({}), kMedianLagBoundMs, "new second seen past the full second");
}

TEST_F(OnTime, AWallClockTwiceAsFastShowsEachOfItsSecondsOnceInStep) {
  ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
  // Only the wall clock runs fast: Wine's timers keep the monotonic one.
  const EnvVars extra{{"LD_PRELOAD", kFakeTimeLibrary},
                      {"FAKETIME", "+0 x2"},
                      {"NO_FAKE_STAT", "1"},
                      {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  ExpectFastSecondsOnceInStep(StartAndWatch(extra));
}

}  // namespace
}  // namespace e2e
