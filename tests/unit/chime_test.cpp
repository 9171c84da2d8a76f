/*
 * Runs the saver's form on a scripted desktop whose clock the tests set, then reads the call log
 * to pin down when hour.wav is played and which hour the form records. The story test feeds steps
 * through one switch and checks the running total of plays; the decision table sets the form's
 * state by hand and refreshes once. What start-up should see has to be set before Start, which
 * already refreshes the clock. Table tests build a fresh desktop per case, so no log or armed
 * failure carries over.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/unit/SaverFixture.h"

namespace {

using testing_support::SaverTest;

// The exact log text of one play, so a comparison covers the folder and the flag as well as the
// file name.
const std::string kChime = "sndPlaySoundA(C:\\Program Files\\Saver\\hour.wav,1)";

struct Chime : SaverTest {
  // Start-up records the hour if it finds the file, so file and clock are set first. Pass withFile
  // as false when the test has added the file itself.
  app::Form1& StartAt(int hour, int minute, int second, bool withFile = true) {
    if (withFile) desktop.AddFile("hour.wav");
    desktop.SetClock(hour, minute, second);
    return Start("/s");
  }
  int Chimes() const { return desktop.CountCalls("sndPlaySoundA("); }
};

// A step of a chime's story on the scripted desktop, then what is checked
// after it: how many chimes so far, and the hour the form recorded.
enum class Do { Start, Wait, SetClock, AddFile, RemoveFile, Fail, FailNth };

// A step reads only the fields marked with its kind. The defaults of chimes and hour mean no
// check, so Hour("") is a real check: it demands that nothing has been recorded.
struct Step {
  Do what;
  int ms = 0;                       // Wait
  desktop::TimeOfDay time{};        // SetClock
  const char* operation = nullptr;  // Fail (for good), FailNth
  int nth = 0;                      // FailNth
  int chimes = -1;                  // checked when 0 or more
  const char* hour = nullptr;       // LastHourBits, checked when given

  // Returns a changed copy, so checks chain onto a temporary:
  // Wait(1500).Chimes(1).Hour("00000000") waits, then checks both.
  Step Chimes(int count) const {
    Step step = *this;
    step.chimes = count;
    return step;
  }
  Step Hour(const char* bits) const {
    Step step = *this;
    step.hour = bits;
    return step;
  }
};

Step Started() { return {Do::Start}; }
Step Wait(int ms) {
  Step step{Do::Wait};
  step.ms = ms;
  return step;
}
Step Minutes(int minutes) { return Wait(minutes * 60 * 1000); }
Step ClockAt(int hour, int minute, int second) {
  Step step{Do::SetClock};
  step.time = {hour, minute, second};
  return step;
}
Step FileAdded() { return {Do::AddFile}; }
Step FileRemoved() { return {Do::RemoveFile}; }
Step Failing(const char* operation) {
  Step step{Do::Fail};
  step.operation = operation;
  return step;
}
// A refresh that chimes builds the path twice, for the look-up and then for the play; failing the
// second AppPath therefore hits the play alone.
Step FailingNth(const char* operation, int nth) {
  Step step{Do::FailNth};
  step.operation = operation;
  step.nth = nth;
  return step;
}

struct Story {
  const char* name;
  desktop::TimeOfDay clock;  // when the saver starts
  bool file;                 // hour.wav there from the start
  int yieldMs;               // how long start-up's yield takes
  std::vector<Step> steps;
};

TEST_F(Chime, ChimesAsEachStoryTells) {
  // Chimes counts from the story's beginning, not from the last step. From 13:59:58, a second
  // gives 13:59:59 and 0 chimes, another 14:00:00 and 1, 59 minutes 14:59:00 and still 1, one more
  // minute 15:00:00 and 2. With the file away the recorded hour stays as it was: put back at 10:50
  // it still matches 10 and nothing plays, put back at 11:10 it differs and the chime plays at
  // once.
  const Story stories[] = {
      {"never at start", {13, 20, 0}, true, 0, {Started(), Minutes(10).Chimes(0).Hour("00001101")}},
      // Refreshes during the yield see 14:00.
      {"never during start-up's yield",
       {13, 59, 59},
       true,
       2000,
       {Started(), Wait(10000).Chimes(0)}},
      {"once at each change of the hour",
       {13, 59, 58},
       true,
       0,
       {Started(), Wait(1000).Chimes(0), Wait(1000).Chimes(1), Minutes(59).Chimes(1),
        Minutes(1).Chimes(2)}},
      {"at midnight: 23 -> 0",
       {23, 59, 59},
       true,
       0,
       {Started(), Wait(1500).Chimes(1).Hour("00000000")}},
      {"14:20 set back to 13:50",
       {14, 20, 0},
       true,
       0,
       {Started(), Wait(5000), ClockAt(13, 50, 0), Wait(500).Chimes(1)}},
      // Nothing recorded without the file; it plays at once, then at 11:00.
      {"a file that turns up during a run",
       {10, 25, 0},
       false,
       0,
       {Started(), Minutes(1).Hour(""), FileAdded(), Wait(500).Chimes(1), Minutes(33).Chimes(1),
        Minutes(1).Chimes(2)}},
      {"removed at 10:30 and put back at 10:50, the same hour",
       {10, 25, 0},
       true,
       0,
       {Started(), Minutes(5), FileRemoved(), Minutes(20), FileAdded(), Minutes(1).Chimes(0)}},
      {"removed at 10:30, nothing at 11:00, put back at 11:10: plays at once",
       {10, 25, 0},
       true,
       0,
       {Started(), Minutes(5), FileRemoved(), Minutes(40).Chimes(0), FileAdded(),
        Wait(500).Chimes(1)}},
      {"the look-up fails: as if the file were there",
       {8, 59, 59},
       false,
       0,
       {Failing("Dir"), Started().Hour("00001000"), Wait(2000).Chimes(1)}},
      {"the play fails: the hour is recorded anyway and not tried again",
       {8, 59, 59},
       true,
       0,
       {Started(), Failing("sndPlaySoundA"), Wait(5000).Chimes(1).Hour("00001001")}},
      // 9:00:00 comes with the next tick.
      {"building the path the second time fails: nothing played, hour recorded",
       {8, 59, 59},
       true,
       0,
       {Started(), Wait(500), FailingNth("AppPath", 2), Wait(500).Chimes(0).Hour("00001001"),
        Minutes(1).Chimes(0)}},
  };
  for (const Story& story : stories) {
    SCOPED_TRACE(story.name);
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.yieldTakesMs = story.yieldMs;
    if (story.file) desktop.AddFile("hour.wav");
    desktop.SetClock(story.clock.hour, story.clock.minute, story.clock.second);
    // Null until a Start step, which need not come first: Failing("Dir") stands before Started()
    // so that start-up's own look-up fails too.
    app::Form1* form = nullptr;
    for (std::size_t i = 0; i < story.steps.size(); ++i) {
      const Step& step = story.steps[i];
      const std::string where = "step " + std::to_string(i + 1);
      switch (step.what) {
        case Do::Start:
          form = &desktop.Start<app::Form1>();
          break;
        case Do::Wait:
          desktop.Advance(step.ms);
          break;
        case Do::SetClock:
          desktop.SetClock(step.time.hour, step.time.minute, step.time.second);
          break;
        case Do::AddFile:
          desktop.AddFile("hour.wav");
          break;
        case Do::RemoveFile:
          desktop.RemoveFile("hour.wav");
          break;
        case Do::Fail:
          desktop.Fail(step.operation);
          break;
        case Do::FailNth:
          desktop.FailNth(step.operation, step.nth);
          break;
      }
      if (step.chimes >= 0) {
        const std::vector<std::string> chimes = desktop.CallsStartingWith("sndPlaySoundA(");
        EXPECT_EQ(chimes.size(), static_cast<std::size_t>(step.chimes)) << where;
        for (const std::string& chime : chimes) {
          // A failed play is logged with a suffix and still counts. That is how the failing story
          // can expect 1, and a total that stays at 1 shows there was no second try.
          EXPECT_TRUE(chime == kChime || chime == kChime + " failed") << where << ": " << chime;
        }
      }
      if (step.hour) {
        // Guards the read below; a failure here leaves the whole test, so later stories do not
        // run.
        ASSERT_NE(form, nullptr) << where << ": the hour read before the start";
        EXPECT_EQ(form->LastHourBits, step.hour) << where;
      }
    }
    EXPECT_EQ(desktop.escapedFailures(), 0);
  }
}

// The clock stands at 14:10, hour bits 00001110. Without the file nothing is played or recorded.
// With it the hour is recorded either way, but the chime needs a running saver and a last hour
// that differs, an empty one included.
TEST_F(Chime, DecisionTable) {
  struct Case {
    bool file;
    bool running;
    std::string last;
    bool plays;
    std::string lastAfter;
  } cases[] = {
      {false, false, "", false, ""},
      {false, true, "00001101", false, "00001101"},
      {true, false, "00001101", false, "00001110"},
      {true, true, "00001110", false, "00001110"},
      {true, true, "00001101", true, "00001110"},
      {true, true, "", true, "00001110"},
  };
  for (const Case& c : cases) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.SetClock(14, 10, 0);
    app::Form1& form = desktop.Start<app::Form1>();
    // Added after start-up, so that start-up's refresh finds no file and the single refresh below
    // is the one that decides.
    if (c.file) desktop.AddFile("hour.wav");
    form.SaverRunning = c.running;
    form.LastHourBits = c.last;
    // Drops start-up's calls, so the positions checked below count from RefreshClock.
    desktop.ClearCalls();
    form.RefreshClock();
    EXPECT_EQ(desktop.CountCalls("sndPlaySoundA(") == 1, c.plays)
        << "file " << c.file << " running " << c.running << " last '" << c.last << "'";
    EXPECT_EQ(form.LastHourBits, c.lastAfter) << "file " << c.file << " running " << c.running;
    // The look-up comes before the lamps, after the clock.
    const auto& calls = desktop.calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[1], "Now()");
    EXPECT_EQ(calls[2], "AppPath()");
    EXPECT_EQ(calls[3], "Dir(C:\\Program Files\\Saver\\hour.wav,0)");
  }
}

TEST_F(Chime, NeverInConfigurationMode) {
  desktop.AddFile("hour.wav");
  desktop.SetClock(13, 59, 0);
  desktop.AnswerPrompt(desktop::kIdNo, 2 * 60 * 1000);  // the box stays open across 14:00
  Start("/c");
  EXPECT_EQ(Chimes(), 0);
  // Shows that refreshes went on behind the box, so the silence is not for want of them: two
  // minutes at one look-up every 500 ms make about 240.
  EXPECT_GT(desktop.CountCalls("Dir("), 200);
}

TEST_F(Chime, OnlyOrdinaryFilesAreFound) {
  struct Case {
    const char* what;
    int attributes;
    bool found;
  } cases[] = {
      {"archive", fake::kArchive, true},
      {"read-only", fake::kReadOnly, true},
      {"hidden", fake::kHidden, false},
      {"system", fake::kSystem, false},
      {"hidden system", fake::kHidden | fake::kSystem, false},
      {"folder", fake::kDirectory, false},
  };
  for (const Case& c : cases) {
    fake::ScriptedDesktop desktop;
    desktop.AddFile("hour.wav", c.attributes);
    // Two seconds from here cross 9:00:00, so a file that is found chimes exactly once.
    desktop.SetClock(8, 59, 59);
    desktop.arguments = "/s";
    desktop.Start<app::Form1>();
    desktop.Advance(2000);
    EXPECT_EQ(desktop.CountCalls("sndPlaySoundA("), c.found ? 1 : 0) << c.what;
  }
}

TEST_F(Chime, FolderEndingInABackslashIsJoinedAsItIs) {
  desktop.appPath = "C:\\";
  desktop.AddFile("hour.wav");
  StartAt(6, 59, 59, false);
  desktop.Advance(1000);
  // The separator is added even after a trailing backslash, so the logged path holds two in a row.
  // Three look-ups are start-up's and those of the refreshes at 500 and 1000 ms.
  EXPECT_EQ(desktop.CountCalls("Dir(C:\\\\hour.wav,0)"), 3);
  EXPECT_EQ(desktop.CallsStartingWith("sndPlaySoundA("),
            std::vector<std::string>{"sndPlaySoundA(C:\\\\hour.wav,1)"});
}

}  // namespace
