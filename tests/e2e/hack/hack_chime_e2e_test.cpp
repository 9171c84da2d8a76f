// The hack's chime at a sound device of the test's own, across an hour faked
// for the hack alone: hour.wav beside the hack or the file --chime names,
// never at start, once when the hour turns, and at once when the file comes
// back after an hour it missed; a folder of that name is never played; and a
// sound device that stops taking samples stops neither the clock nor the end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AlsaSink.h"
#include "Figures.h"
#include "Files.h"
#include "HackRun.h"
#include "Wave.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kFakeTimeLibrary = FakeTimeLibrary();

class HackChime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
    work_ = MakeTempDir(HackScreen::Folder(), "chime-");
    sink_ = std::make_unique<AlsaSink>(work_ + "/sound");
    tone_ = work_ + "/tone.wav";
    MakeTone(tone_, 0.5, 440);
    fs::create_directories(work_ + "/bin");
    hack_ = work_ + "/bin/binaryledclock";
    CopyFile(HackPath(), hack_);
    chime_ = work_ + "/bin/hour.wav";
  }

  // The hack's local time starts at fakeTime and runs on. Only the wall clock
  // is faked: its timers, like the test's waits, keep the real monotonic one.
  EnvVars Env(const std::string& fakeTime) const {
    EnvVars env = sink_->Env();
    env["LD_PRELOAD"] = kFakeTimeLibrary;
    env["FAKETIME"] = fakeTime;
    env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    return env;
  }

  // Hour and minute, so that a face left on the root by an earlier run does not count.
  bool WaitForShown(int hour, int minute, milliseconds timeout) {
    const LampPanel panel(x_.Width(), x_.Height(), 1.0);
    return WaitUntil(
        [&] {
          const auto shown = panel.Read(x_.Capture());
          return shown && shown->hour == hour && shown->minute == minute;
        },
        timeout);
  }

  bool PlayedWithin(milliseconds timeout) {
    return WaitUntil([&] { return !sink_->Plays().empty(); }, timeout);
  }

  // One play so far, and no other soon after, holding the file's samples.
  void ExpectPlayedOnce(const std::string& file) {
    EXPECT_FALSE(WaitUntil([&] { return sink_->Plays().size() > 1; }, milliseconds(1500)))
        << "chimed again";
    const std::string samples = WaveData(file);
    ASSERT_FALSE(samples.empty());
    std::string played;
    WaitUntil(
        [&] {
          played = sink_->Plays().at(0);
          return played.size() >= samples.size();
        },
        seconds(3));
    EXPECT_TRUE(played == samples)
        << "captured " << played.size() << " bytes of " << samples.size() << " from " << file;
  }

  XSession x_{HackScreen::Screen().Display()};
  std::unique_ptr<AlsaSink> sink_;
  std::string work_, tone_, hack_, chime_;
};

TEST_F(HackChime, BesideTheHackOnceWhenTheHourTurnsNotAtStart) {
  CopyFile(tone_, chime_);
  HackRun run({"--root"}, Env("@2026-12-18 10:59:57"), hack_);
  ASSERT_TRUE(WaitForShown(10, 59, seconds(2))) << "the fake clock did not reach the hack";
  // Past the first refreshes, still before the hour.
  EXPECT_FALSE(PlayedWithin(seconds(1))) << "chimed at start";
  ASSERT_TRUE(PlayedWithin(seconds(4))) << "no chime at 11:00";
  RecordFigure("hack: launch to the chime at the hour", MillisSince(run.Started()));
  EXPECT_TRUE(WaitForShown(11, 0, seconds(1)));
  ExpectPlayedOnce(tone_);
  EXPECT_FALSE(run.process().Exited());
  EXPECT_EQ(run.Stderr(), "");
}

TEST_F(HackChime, TheOptionsFileElsewhereRatherThanTheOneBeside) {
  CopyFile(tone_, chime_);
  fs::create_directories(work_ + "/elsewhere");
  const std::string bell = work_ + "/elsewhere/bell.wav";
  MakeTone(bell, 0.3, 880);
  for (const char* option : {"--chime", "-chime"}) {
    SCOPED_TRACE(option);
    sink_->Clear();
    HackRun run({"--root", option, bell}, Env("@2026-12-18 10:59:58"), hack_);
    ASSERT_TRUE(WaitForShown(10, 59, seconds(2)));
    ASSERT_TRUE(PlayedWithin(seconds(4))) << "no chime at 11:00";
    EXPECT_TRUE(WaitForShown(11, 0, seconds(1)));
    ExpectPlayedOnce(bell);
    EXPECT_EQ(run.Stderr(), "");
  }
}

TEST_F(HackChime, AFolderOfThatNameIsNotPlayedTheFileBackIsAtOnce) {
  CopyFile(tone_, chime_);
  HackRun run({"--root"}, Env("@2026-12-18 10:59:56"), hack_);
  ASSERT_TRUE(WaitForShown(10, 59, seconds(2)));
  // Ten o'clock is recorded; the hour turns with only a folder there.
  fs::remove(chime_);
  fs::create_directory(chime_);
  ASSERT_TRUE(WaitForShown(11, 0, seconds(6)));
  EXPECT_FALSE(PlayedWithin(seconds(1))) << "played a folder";

  // Renamed into place: a file seen half-copied would count as played.
  fs::remove(chime_);
  CopyFile(tone_, work_ + "/bin/next.wav");
  ASSERT_EQ(std::rename((work_ + "/bin/next.wav").c_str(), chime_.c_str()), 0);
  const auto put = Clock::now();
  ASSERT_TRUE(PlayedWithin(milliseconds(1500))) << "the file back was not played";
  RecordFigure("hack: chime after the file came back", MillisSince(put));
  ExpectPlayedOnce(tone_);
  EXPECT_EQ(run.Stderr(), "");
}

TEST_F(HackChime, AStuckSoundDeviceStopsNeitherTheClockNorTheEnd) {
  // Longer than the device's pipe holds, so the chime's writes block for good.
  MakeTone(chime_, 4.0, 440);
  // The fake clock is read from a file the test can move on to the next hour.
  const std::string clock = work_ + "/faketime";
  const auto setClock = [&](const char* time) {
    WriteFile(clock + ".new", std::string("@") + time + "\n");
    ASSERT_EQ(std::rename((clock + ".new").c_str(), clock.c_str()), 0);
  };
  setClock("2026-12-18 10:59:57");
  EnvVars env = sink_->StuckEnv();
  env["LD_PRELOAD"] = kFakeTimeLibrary;
  env["FAKETIME_TIMESTAMP_FILE"] = clock;
  env["FAKETIME_NO_CACHE"] = "1";
  env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  HackRun run({"--root"}, env, hack_);
  ASSERT_TRUE(WaitForShown(10, 59, seconds(2))) << "the fake clock did not reach the hack";
  ASSERT_TRUE(WaitForShown(11, 0, seconds(5)));
  ASSERT_TRUE(sink_->WaitStuck(seconds(5))) << "the chime did not fill the device";

  // The next hour's chime finds the first still stuck in its write.
  setClock("2026-12-18 11:59:57");
  ASSERT_TRUE(WaitForShown(12, 0, seconds(8))) << "the clock stopped at the hour";
  const LampPanel panel(x_.Width(), x_.Height(), 1.0);
  std::set<int> seconds_shown;
  WaitUntil(
      [&] {
        if (const auto shown = panel.Read(x_.Capture())) seconds_shown.insert(shown->second);
        return seconds_shown.size() >= 3;
      },
      seconds(5));
  EXPECT_GE(seconds_shown.size(), 3u) << "the seconds stand still";

  run.process().Signal(SIGTERM);
  const auto sent = Clock::now();
  EXPECT_TRUE(run.WaitExit(seconds(1)).has_value()) << "SIGTERM did not end it";
  EXPECT_EQ(run.process().KilledBy(), SIGTERM);
  RecordFigure("hack: SIGTERM to exit, sound stuck", MillisSince(sent));
  EXPECT_EQ(run.Stderr(), "");
}

}  // namespace
}  // namespace e2e
