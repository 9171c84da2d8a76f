// The hack's second lamps change with the wall clock's second: started at
// 0.45 s past a second, watched for ten seconds; and under a wall clock that
// runs twice as fast, each of its seconds shows once, in step.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Checks.h"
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
    // Past its first frame: a face left on the root by an earlier run is gone.
    WaitForFaceUp(
        run_->Started(), [&] { return panel.Read(x_.Capture()).has_value(); },
        [&] { return run_->process().Exited(); }, seconds(3), milliseconds(200),
        [&] { return run_->Stderr(); });
    SecondWatch watch(HackScreen::Screen().Display(), panel);
    return watch.Watch(seconds(10));
  }

  XSession x_{HackScreen::Screen().Display()};
  std::unique_ptr<HackRun> run_;
};

TEST_F(HackOnTime, EachNewSecondShowsWithinMillisecondsOfTheFullSecond) {
  ExpectSecondsOnTime(StartAndWatch({}), kMedianLagBoundMs,
                      "hack: new second seen past the full second");
  EXPECT_FALSE(run_->process().Exited());
  EXPECT_EQ(run_->Stderr(), "");
}

TEST_F(HackOnTime, AWallClockTwiceAsFastShowsEachOfItsSecondsOnceInStep) {
  ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
  // Its timers keep the real monotonic clock, as the test's waits do.
  const EnvVars env{{"LD_PRELOAD", kFakeTimeLibrary},
                    {"FAKETIME", "+0 x2"},
                    {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  ExpectFastSecondsOnceInStep(StartAndWatch(env));
  EXPECT_EQ(run_->Stderr(), "");
}

}  // namespace
}  // namespace e2e
