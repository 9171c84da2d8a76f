// The hosted run: under a host that ends the program itself, the face and the
// chime run as on the own run path, and nothing of the watchdog does.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/unit/SaverFixture.h"

namespace {

using testing_support::Expected;
using testing_support::Lamps;

struct Hosted : ::testing::Test {
  fake::ScriptedDesktop desktop;

  app::Form1& StartAt(int hour, int minute, int second) {
    desktop.SetClock(hour, minute, second);
    desktop.cursor = {100, 100};
    return desktop.StartHosted<app::Form1>();
  }
};

TEST_F(Hosted, ShowsTheClockAndNeverEndsItself) {
  app::Form1& form = StartAt(10, 20, 30);
  EXPECT_EQ(Lamps(form), Expected(10, 20, 30));
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(form.SaverRunning);
  // Centred as on the own run path: the window takes the screen.
  EXPECT_DOUBLE_EQ(form.Frame1.Left(), 28800 / 2.0 - 5055 / 2.0);
  EXPECT_DOUBLE_EQ(form.Frame1.Top(), 16200 / 2.0 - 2535 / 2.0);

  // Everything that ends the own run path, and a long time.
  desktop.StealActivation();
  desktop.cursor = {700, 500};
  desktop.PressKey(65);
  desktop.Advance(60 * 1000);
  desktop.cursor = {0, 0};
  desktop.Advance(60 * 1000);

  EXPECT_FALSE(desktop.ended());
  EXPECT_EQ(Lamps(form), Expected(10, 22, 30));
  for (const char* call : {"Command(", "MsgBox(", "SetForegroundWindow(", "SetActiveWindow(",
                           "GetActiveWindow(", "GetCursorPos(", "End("}) {
    EXPECT_EQ(desktop.CountCalls(call), 0) << call;
  }
  // Refreshes keep their cadence: the window is put on top at each one.
  EXPECT_EQ(desktop.CountCalls("SetWindowPos("), 1 + 1 + 240);
}

TEST_F(Hosted, ChimesAtTheHourButNotAtStart) {
  desktop.AddFile("hour.wav");
  app::Form1& form = StartAt(13, 59, 50);
  desktop.Advance(5 * 1000);
  EXPECT_EQ(desktop.CountCalls("sndPlaySoundA("), 0) << "chimed at start";
  desktop.Advance(10 * 1000);
  EXPECT_EQ(desktop.CallsStartingWith("sndPlaySoundA("),
            std::vector<std::string>{"sndPlaySoundA(C:\\Program Files\\Saver\\hour.wav,1)"});
  EXPECT_EQ(form.LastHourBits, "00001110");
}

}  // namespace
