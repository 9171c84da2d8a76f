// The ALSA sink the hack's chime is checked at, proven with a native program
// that plays through the hack's player: each play lands sample for sample,
// and without a device or with a bad file nothing is printed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "AlsaSink.h"
#include "Files.h"
#include "Process.h"
#include "Wave.h"

namespace e2e {
namespace {

using std::chrono::seconds;

class SoundSink : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    work_ = MakeTempDir(tmp && *tmp ? tmp : "/tmp", "blc-sound-e2e-");
    tone_ = work_ + "/tone.wav";
    MakeTone(tone_, 0.5, 440);
  }
  void TearDown() override { RemoveTree(work_); }

  // play_wave's exit status; what it printed is in errors.
  int PlayWave(const EnvVars& env, const std::string& file, std::string& errors) {
    SpawnOptions run;
    run.argv = {BLC_PLAY_WAVE, file, "300"};
    run.env = env;
    run.stdoutPath = run.stderrPath = work_ + "/output.txt";
    const int status = RunToEnd(run, seconds(30));
    errors = ReadFile(run.stderrPath);
    return status;
  }

  std::string work_, tone_;
};

TEST_F(SoundSink, EachPlayIsCapturedSampleForSample) {
  AlsaSink sink(work_ + "/sound");
  std::string errors;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(PlayWave(sink.Env(), tone_, errors), 0) << errors;
    EXPECT_EQ(errors, "");
  }
  const std::string samples = WaveData(tone_);
  ASSERT_EQ(samples.size(), 22050u);  // half a second of 16-bit mono at 22050 Hz
  const auto plays = sink.Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0], samples);
  EXPECT_EQ(plays[1], samples);
  sink.Clear();
  EXPECT_TRUE(sink.Plays().empty());
}

TEST_F(SoundSink, NoDeviceOrABadFileIsSilent) {
  AlsaSink sink(work_ + "/sound");
  WriteFile(work_ + "/bad.wav", "RIFF and nothing of a wave");
  const struct {
    const char* name;
    EnvVars env;
    std::string file;
    int status;
  } cases[] = {
      {"no sound device", sink.NoDeviceEnv(), tone_, 0},
      {"not a wave file", sink.Env(), work_ + "/bad.wav", 1},
      {"a missing file", sink.Env(), work_ + "/none.wav", 1},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_EQ(PlayWave(c.env, c.file, errors), c.status) << c.name;
    EXPECT_EQ(errors, "") << c.name;
  }
  EXPECT_TRUE(sink.Plays().empty());
}

}  // namespace
}  // namespace e2e
