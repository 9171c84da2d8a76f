// Errors resumed in the shipped binary: with the sound library unloadable, the
// chime's failure is thrown through the saver's frames and swallowed, and the
// clock goes on. A wrong unwind table would end the process instead.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "Files.h"
#include "RunningSaver.h"
#include "Wave.h"

namespace e2e {
namespace {

using std::chrono::seconds;

// The code of a C++ exception raised through Windows' structured exceptions.
constexpr char kCxxExceptionCode[] = "code=20474343";

class Resume : public RunningSaver {};

TEST_F(Resume, AFailedChimeIsSkippedAndTheClockGoesOn) {
  const SaverCopy copy = Env().InstallSaver();
  const EnvVars env{{"WINEDLLOVERRIDES", "mscoree,mshtml,winmm="}, {"WINEDEBUG", "+seh"}};
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5, env, &copy));
  const std::string tone = copy.folder + "-tone.wav";
  MakeTone(tone, 0.2, 440);
  CopyFile(tone, copy.folder + "/hour.wav");

  ASSERT_TRUE(WaitUntil(
      [&] { return Saver().Trace().find(kCxxExceptionCode) != std::string::npos; }, seconds(3)))
      << "the failed chime raised no C++ exception";
  const LampPanel panel(kWidth, kHeight, 1.0);
  const auto before = panel.Read(Env().X().Capture());
  ASSERT_TRUE(before.has_value());
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = panel.Read(Env().X().Capture());
        return now && now->SecondsOfDay() != before->SecondsOfDay();
      },
      seconds(3)))
      << "the clock stopped after the failure";
  EXPECT_FALSE(Saver().Ended()) << "ended after the failure";
}

}  // namespace
}  // namespace e2e
