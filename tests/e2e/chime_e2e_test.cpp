// The hourly chime at the sound device: "hour.wav" next to the saver plays
// once when the hour changes, never at start, not at all without the file,
// and at once when the file turns up during a run; a sound device that stops
// taking samples stops neither the clock nor the end by a key.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include "AlsaSink.h"
#include "Files.h"
#include "LampPanel.h"
#include "RunningSaver.h"
#include "Wait.h"
#include "Wave.h"

namespace e2e {
namespace {

using std::chrono::seconds;

const std::string kFakeTimeLibrary = FakeTimeLibrary();
// Four seconds before an hour: start-up is over well before it.
constexpr char kBeforeTheHour[] = "@2026-12-18 10:59:56";

struct HourCase {
  const char* name;
  const char* fakeTime;  // libfaketime's start time for the saver's clock
  int hourBefore, hourAfter;
};

void PrintTo(const HourCase& c, std::ostream* out) { *out << c.name; }

const HourCase kHours[] = {
    {"ElevenOClock", kBeforeTheHour, 10, 11},
    {"Midnight", "@2026-12-18 23:59:56", 23, 0},
};

// How many threads a process runs, -1 when it is gone.
int Threads(pid_t pid) {
  std::error_code error;
  const auto tasks =
      std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return -1;
  return static_cast<int>(std::distance(tasks, std::filesystem::directory_iterator()));
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

class Chime : public RunningSaver {
 protected:
  void SetUp() override {
    copy_ = Env().InstallSaver();
    home_ = copy_.folder + "-home";
    capture_ = home_ + "/captured.wav";
    std::filesystem::create_directories(home_);
    // The sound device writes what it plays into a file.
    WriteFile(home_ + "/.asoundrc", "pcm.!default { type file; slave.pcm \"null\"; file \"" +
                                        capture_ + "\"; format \"wav\" }\n");
    tone_ = home_ + "/tone.wav";
    MakeTone(tone_, 0.5, 440);
  }

  // fakeTime: where the saver's clock starts; "" leaves it real.
  EnvVars SoundEnv(const std::string& fakeTime) const {
    EnvVars env{{"HOME", home_}, {"WINEDEBUG", "+winmm"}};
    if (!fakeTime.empty()) {
      env["LD_PRELOAD"] = kFakeTimeLibrary;
      env["FAKETIME"] = fakeTime;
      env["NO_FAKE_STAT"] = "1";
      env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    }
    return env;
  }

  void PutChimeFile() { CopyFile(tone_, ChimeFile()); }
  std::string ChimeFile() const { return copy_.folder + "/hour.wav"; }
  int Plays() { return Count(Saver().Trace(), "MULTIMEDIA_PlaySound"); }
  // The chime path as Wine traces it, its backslashes doubled.
  std::string TracedPath() const {
    std::string path = copy_.windowsPath.substr(0, copy_.windowsPath.rfind('\\')) + "\\hour.wav";
    std::string traced;
    for (char c : path) traced += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "SoundName=L\"" + traced + "\"";
  }
  bool ShowsHour(int hour) {
    const auto shown = LampPanel(kWidth, kHeight, 1.0).Read(Env().X().Capture());
    return shown && shown->hour == hour;
  }
  std::string Shown() {
    const auto shown = LampPanel(kWidth, kHeight, 1.0).Read(Env().X().Capture());
    return shown ? shown->Text() : "no readable time";
  }

  SaverCopy copy_;
  std::string home_, capture_, tone_;
};

class ChimeAtTheHour : public Chime, public ::testing::WithParamInterface<HourCase> {};

TEST_P(ChimeAtTheHour, PlaysOnceAcrossTheHourAndNotAtStart) {
  const HourCase& c = GetParam();
  ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
  PutChimeFile();
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5, SoundEnv(c.fakeTime), &copy_));
  ASSERT_TRUE(ShowsHour(c.hourBefore)) << "the fake clock did not reach the saver";
  EXPECT_EQ(Plays(), 0) << "chimed at start";

  ASSERT_TRUE(WaitUntil([&] { return Plays() > 0; }, seconds(12)))
      << "no chime at " << c.hourAfter << ":00";
  RecordFigure("launch to the chime at the hour", MillisSince(Saver().Started()));
  EXPECT_TRUE(WaitUntil([&] { return ShowsHour(c.hourAfter); }, seconds(2)));
  EXPECT_FALSE(WaitUntil([&] { return Plays() > 1; }, seconds(2))) << "chimed again";

  const std::string trace = Saver().Trace();
  EXPECT_NE(trace.find("fdwSound=00000001"), std::string::npos) << "not played asynchronously";
  EXPECT_NE(trace.find(TracedPath()), std::string::npos) << "not " << TracedPath();
  // The device received the file's samples, unchanged.
  const std::string played = WaveData(tone_);
  EXPECT_TRUE(WaitUntil([&] { return WaveData(capture_).size() >= played.size(); }, seconds(5)));
  EXPECT_TRUE(WaveData(capture_) == played)
      << "captured " << WaveData(capture_).size() << " bytes, played " << played.size();
}

INSTANTIATE_TEST_SUITE_P(Hours, ChimeAtTheHour, ::testing::ValuesIn(kHours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Chime, StaysSilentAcrossTheHourWithoutTheFile) {
  ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5, SoundEnv(kBeforeTheHour), &copy_));
  ASSERT_TRUE(WaitUntil([&] { return ShowsHour(11); }, seconds(12))) << "the hour never changed";
  EXPECT_FALSE(WaitUntil([&] { return Plays() > 0; }, seconds(2))) << Saver().Trace();
  EXPECT_FALSE(FileExists(capture_)) << "something reached the sound device";
}

TEST_F(Chime, PlaysAtOnceWhenTheFileTurnsUpDuringARun) {
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5, SoundEnv(""), &copy_));
  EXPECT_FALSE(WaitUntil([&] { return Plays() > 0; }, seconds(1)));
  PutChimeFile();
  const auto put = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return Plays() > 0; }, seconds(3))) << "the new file was not played";
  RecordFigure("chime after the file turned up", MillisSince(put));
  EXPECT_FALSE(WaitUntil([&] { return Plays() > 1; }, seconds(2))) << "played again";
  EXPECT_NE(Saver().Trace().find(TracedPath()), std::string::npos);
  const std::string played = WaveData(tone_);
  EXPECT_TRUE(WaitUntil([&] { return WaveData(capture_).size() >= played.size(); }, seconds(5)));
  EXPECT_TRUE(WaveData(capture_) == played);
}

// Only an ordinary file counts: a folder of that name is not played.
TEST_F(Chime, IgnoresAFolderNamedLikeTheFile) {
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5, SoundEnv(""), &copy_));
  std::filesystem::create_directories(copy_.folder + "/hour.wav");
  EXPECT_FALSE(WaitUntil([&] { return Plays() > 0; }, seconds(2))) << "played a folder";
  EXPECT_FALSE(FileExists(capture_));
}

// A sound device that stops taking samples: Wine's asynchronous play leaves
// its device thread stuck in the full pipe, and the next play waits for that
// thread inside the call. The saver must make that call where neither the
// clock nor the keys wait on it.
class ChimeStuck : public Chime {
 protected:
  void SetUp() override {
    Chime::SetUp();
    // A member, so that the pipe outlives the saver, which TearDown ends.
    sink_ = std::make_unique<AlsaSink>(home_ + "/sound");
    WriteFile(home_ + "/.asoundrc", sink_->StuckDevice());
  }

  std::unique_ptr<AlsaSink> sink_;
};

TEST_F(ChimeStuck, LaterChimesStopNeitherTheClockNorTheKey) {
  ASSERT_TRUE(FileExists(kFakeTimeLibrary)) << "libfaketime is not installed";
  // Longer than the device's pipe holds, so the chime's writes block for good.
  MakeTone(ChimeFile(), 4.0, 440);
  // The fake clock is read from a file the test moves on to the next hour.
  const std::string clock = home_ + "/faketime";
  const auto setClock = [&](const char* time) {
    WriteFile(clock + ".new", std::string("@") + time + "\n");
    ASSERT_EQ(std::rename((clock + ".new").c_str(), clock.c_str()), 0);
  };
  setClock("2026-12-18 10:59:56");
  EnvVars env = SoundEnv("");
  env["LD_PRELOAD"] = kFakeTimeLibrary;
  env["FAKETIME_TIMESTAMP_FILE"] = clock;
  env["FAKETIME_NO_CACHE"] = "1";
  env["NO_FAKE_STAT"] = "1";
  env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5, env, &copy_));
  ASSERT_TRUE(ShowsHour(10)) << "the fake clock did not reach the saver";
  ASSERT_TRUE(WaitUntil([&] { return ShowsHour(11); }, seconds(12))) << "the hour never changed";
  ASSERT_TRUE(sink_->WaitStuck(seconds(10))) << "the chime did not fill the device";

  // The next hour's chime finds the first still stuck in the device.
  setClock("2026-12-18 11:59:57");
  ASSERT_TRUE(WaitUntil([&] { return ShowsHour(12); }, seconds(8)))
      << "the clock stopped at the hour: " << Shown();
  EXPECT_TRUE(WaitUntil([&] { return Plays() >= 2; }, seconds(2))) << "not played at 12:00";
  EXPECT_EQ(Plays(), 2);
  // The seconds go on in step with the real clock: each reading is as far on
  // from the first as the time between them, give or take a second and a refresh.
  const LampPanel panel(kWidth, kHeight, 1.0);
  std::optional<ClockTime> first;
  const auto readable = [&] { return (first = panel.Read(Env().X().Capture())).has_value(); };
  ASSERT_TRUE(WaitUntil(readable, seconds(1)));
  const auto from = Clock::now();
  std::set<int> shown;
  double worst = 0;
  std::string worstAt;
  const auto keepsPace = [&] {
    const auto now = panel.Read(Env().X().Capture());
    if (!now) return false;
    const double behind =
        MillisSince(from) / 1000.0 - (now->SecondsOfDay() - first->SecondsOfDay());
    if (std::abs(behind) > std::abs(worst)) {
      worst = behind;
      worstAt = now->Text();
    }
    shown.insert(now->SecondsOfDay());
    return shown.size() >= 4;
  };
  WaitUntil(keepsPace, seconds(6));
  EXPECT_GE(shown.size(), 4u) << "the seconds stand still at " << first->Text();
  EXPECT_LT(std::abs(worst), 1.6) << worst << " s behind the real clock at " << worstAt;

  // A third hour finds the sound thread still stuck: it is neither waited
  // for nor joined by another.
  const int threads = Threads(Saver().ProgramPid());
  ASSERT_GT(threads, 0);
  setClock("2026-12-18 12:59:57");
  ASSERT_TRUE(WaitUntil([&] { return ShowsHour(13); }, seconds(8)))
      << "the clock stopped at the third hour: " << Shown();
  EXPECT_FALSE(WaitUntil([&] { return Plays() > 2; }, seconds(1)))
      << "a play was started beside the stuck one";
  EXPECT_EQ(Threads(Saver().ProgramPid()), threads) << "threads were added at the third hour";

  Env().X().Key("a");
  const auto took = TimeToEnd(kEndWithin);
  ASSERT_TRUE(took.has_value()) << "a key did not end it, sound stuck";
  RecordFigure("end after a key press, sound stuck", *took);
}

}  // namespace
}  // namespace e2e
