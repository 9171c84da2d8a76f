// The hourly chime at the sound device: "hour.wav" next to the saver plays
// once when the hour changes, never at start, not at all without the file,
// and at once when the file turns up during a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "Files.h"
#include "RunningSaver.h"
#include "Wave.h"

namespace e2e {
namespace {

using std::chrono::seconds;

constexpr char kFakeTimeLibrary[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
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

  void PutChimeFile() { CopyFile(tone_, copy_.folder + "/hour.wav"); }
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

}  // namespace
}  // namespace e2e
