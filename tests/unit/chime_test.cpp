/*
 * Drives the saver on a scripted desktop whose clock is set and advanced by hand, then counts the
 * logged sound calls and reads LastHourBits. The chime falls due when hour.wav is found,
 * SaverRunning is set and the hour's eight binary digits differ from LastHourBits, which then
 * takes the new value. Start-up already refreshes the clock, so whatever should count from the
 * beginning must be in place before Start. Tests with a second scenario build another desktop,
 * which keeps clocks and call logs apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/SaverFixture.h"

namespace {

using testing_support::SaverTest;

const std::string kChime = "sndPlaySoundA(C:\\Program Files\\Saver\\hour.wav,1)";

struct Chime : SaverTest {
  app::Form1& StartAt(int hour, int minute, int second, bool withFile = true) {
    if (withFile) desktop.AddFile("hour.wav");
    desktop.SetClock(hour, minute, second);
    return Start("/s");
  }
  int Chimes() const { return desktop.CountCalls("sndPlaySoundA("); }
  void Minutes(int minutes) { desktop.Advance(minutes * 60 * 1000); }
};

// Hour 14 is 00001110 and hour 13 is 00001101. Without the file there is no sound and the record
// stays as it was. With it, a saver that is not running records the hour silently, and an empty
// record counts as a different hour.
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
    if (c.file) desktop.AddFile("hour.wav");
    form.SaverRunning = c.running;
    form.LastHourBits = c.last;
    // Leaves the log to the one RefreshClock below, which the fixed positions in calls rely on.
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

TEST_F(Chime, NeverAtStart) {
  // Start-up records hour 13 without a sound, so the ten minutes up to 13:30 meet no change.
  app::Form1& form = StartAt(13, 20, 0);
  Minutes(10);
  EXPECT_EQ(Chimes(), 0);
  EXPECT_EQ(form.LastHourBits, "00001101");
}

TEST_F(Chime, NeverInConfigurationModeOrDuringStartUp) {
  desktop.AddFile("hour.wav");
  desktop.SetClock(13, 59, 0);
  desktop.AnswerPrompt(desktop::kIdNo, 2 * 60 * 1000);  // the box stays open across 14:00
  Start("/c");
  EXPECT_EQ(Chimes(), 0);
  // Refreshes come every 500 ms, about 240 in two minutes, so this shows that the check kept
  // running behind the box and still stayed silent.
  EXPECT_GT(desktop.CountCalls("Dir("), 200);

  fake::ScriptedDesktop yielding;
  yielding.AddFile("hour.wav");
  yielding.SetClock(13, 59, 59);
  yielding.yieldTakesMs = 2000;  // refreshes during the yield see 14:00
  yielding.arguments = "/s";
  yielding.Start<app::Form1>();
  // The yield took the clock past 14:00 before the saver was running, so hour 14 is already
  // recorded and ten more seconds bring no change.
  yielding.Advance(10 * 1000);
  EXPECT_EQ(yielding.CountCalls("sndPlaySoundA("), 0);
}

TEST_F(Chime, OnceAtEachChangeOfTheHour) {
  StartAt(13, 59, 58);
  desktop.Advance(1000);
  EXPECT_EQ(Chimes(), 0);
  desktop.Advance(1000);  // 14:00:00
  EXPECT_EQ(desktop.CallsStartingWith("sndPlaySoundA("), std::vector<std::string>{kChime});
  Minutes(59);
  EXPECT_EQ(Chimes(), 1) << "nothing more in that hour";
  Minutes(1);
  EXPECT_EQ(Chimes(), 2) << "15:00";
}

TEST_F(Chime, MidnightAndClockSetBack) {
  app::Form1& form = StartAt(23, 59, 59);
  desktop.Advance(1500);
  EXPECT_EQ(Chimes(), 1) << "23 -> 0";
  EXPECT_EQ(form.LastHourBits, "00000000");

  fake::ScriptedDesktop back;
  back.AddFile("hour.wav");
  back.SetClock(14, 20, 0);
  back.arguments = "/s";
  back.Start<app::Form1>();
  back.Advance(5000);
  // The test is for a different hour, not a later one, so going from 14 back to 13 sounds too.
  back.SetClock(13, 50, 0);
  back.Advance(500);
  EXPECT_EQ(back.CountCalls("sndPlaySoundA("), 1) << "14:20 set back to 13:50";
}

TEST_F(Chime, FileThatTurnsUpDuringARun) {
  app::Form1& form = StartAt(10, 25, 0, false);
  Minutes(1);
  EXPECT_EQ(form.LastHourBits, "") << "nothing recorded without the file";
  desktop.AddFile("hour.wav");
  // LastHourBits is still empty, so the next refresh takes hour 10 for a change.
  desktop.Advance(500);
  EXPECT_EQ(Chimes(), 1) << "plays at once";
  Minutes(33);  // 10:59:30
  EXPECT_EQ(Chimes(), 1);
  Minutes(1);
  EXPECT_EQ(Chimes(), 2) << "then at 11:00";
}

// While the file is away the record keeps its last value. At 10:50 it still matches the hour; at
// 11:10 it still says 10, so the change missed at 11:00 counts then.
TEST_F(Chime, FileRemovedAndPutBack) {
  StartAt(10, 25, 0);
  Minutes(5);
  desktop.RemoveFile("hour.wav");  // 10:30
  Minutes(20);
  desktop.AddFile("hour.wav");  // 10:50, same hour
  Minutes(1);
  EXPECT_EQ(Chimes(), 0);

  fake::ScriptedDesktop later;
  later.AddFile("hour.wav");
  later.SetClock(10, 25, 0);
  later.arguments = "/s";
  later.Start<app::Form1>();
  later.Advance(5 * 60 * 1000);
  later.RemoveFile("hour.wav");   // 10:30
  later.Advance(40 * 60 * 1000);  // 11:10: nothing at 11:00
  EXPECT_EQ(later.CountCalls("sndPlaySoundA("), 0);
  later.AddFile("hour.wav");
  later.Advance(500);
  EXPECT_EQ(later.CountCalls("sndPlaySoundA("), 1) << "plays at once at 11:10";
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
    desktop.SetClock(8, 59, 59);
    desktop.arguments = "/s";
    desktop.Start<app::Form1>();
    desktop.Advance(2000);
    EXPECT_EQ(desktop.CountCalls("sndPlaySoundA("), c.found ? 1 : 0) << c.what;
  }
}

TEST_F(Chime, FailuresOfTheCheck) {
  // The look-up fails: as if the file were there.
  desktop.Fail("Dir");
  // No file exists here, so the recorded hour 8 shows that the failed look-up counted as a find.
  app::Form1& form = StartAt(8, 59, 59, false);
  EXPECT_EQ(form.LastHourBits, "00001000");
  desktop.Advance(2000);
  EXPECT_EQ(Chimes(), 1);

  // The play fails: the hour is recorded anyway and not tried again.
  fake::ScriptedDesktop silent;
  silent.AddFile("hour.wav");
  silent.SetClock(8, 59, 59);
  silent.arguments = "/s";
  app::Form1& other = silent.Start<app::Form1>();
  silent.Fail("sndPlaySoundA");
  silent.Advance(5000);
  // A failed call is logged too, so a retry at a later refresh would raise the count.
  EXPECT_EQ(silent.CountCalls("sndPlaySoundA("), 1);
  EXPECT_EQ(other.LastHourBits, "00001001");

  // Building the path the second time fails: nothing played, hour recorded.
  fake::ScriptedDesktop pathless;
  pathless.AddFile("hour.wav");
  pathless.SetClock(8, 59, 59);
  pathless.arguments = "/s";
  app::Form1& third = pathless.Start<app::Form1>();
  pathless.Advance(500);  // 9:00:00 comes with the next tick
  // A refresh builds the path once for the look-up and, when a chime is due, once more for the
  // play, so the second call is the play's at 9:00.
  pathless.FailNth("AppPath", 2);
  pathless.Advance(500);
  EXPECT_EQ(pathless.CountCalls("sndPlaySoundA("), 0);
  EXPECT_EQ(third.LastHourBits, "00001001");
  pathless.Advance(60 * 1000);
  EXPECT_EQ(pathless.CountCalls("sndPlaySoundA("), 0);
  EXPECT_EQ(pathless.escapedFailures(), 0);
}

TEST_F(Chime, FolderEndingInABackslashIsJoinedAsItIs) {
  desktop.appPath = "C:\\";
  desktop.AddFile("hour.wav");
  StartAt(6, 59, 59, false);
  desktop.Advance(1000);
  // One look-up at start-up and one at each of the two refreshes. A backslash is added whatever
  // the folder ends in, so this path has two in a row.
  EXPECT_EQ(desktop.CountCalls("Dir(C:\\\\hour.wav,0)"), 3);
  EXPECT_EQ(desktop.CallsStartingWith("sndPlaySoundA("),
            std::vector<std::string>{"sndPlaySoundA(C:\\\\hour.wav,1)"});
}

}  // namespace
