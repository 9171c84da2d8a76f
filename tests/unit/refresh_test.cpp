#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/lib_ontop.h"
#include "tests/unit/SaverFixture.h"

namespace {

using testing_support::Expected;
using testing_support::kWindow;
using testing_support::Lamps;
using testing_support::SaverTest;

// A running saver whose first refresh (start-up's own) saw the given time;
// without milliseconds, at the tick margin past the second, on the ticks' phase.
struct Refresh : SaverTest {
  app::Form1& StartAt(int hour, int minute, int second, int millisecond = desktop::kTickMarginMs) {
    desktop.SetClock(hour, minute, second, millisecond);
    return Start("/s");
  }
  // Moves the clock and runs one refresh of Timer2 right there.
  void TickAt(int hour, int minute, int second) {
    // Advancing also moves the clock, so the wanted time is set only after the 499 ms, and the
    // records are cleared last. The final millisecond then holds just the one tick.
    desktop.Advance(499);  // just short of the next 500 ms tick
    desktop.SetClock(hour, minute, second);
    desktop.ResetPictureAssignments();
    desktop.ClearCalls();
    desktop.Advance(1);
    // A failed ASSERT in a helper leaves only the helper, so the calling test would still go on to
    // its own checks.
    ASSERT_EQ(desktop.CountCalls("Now()"), 1) << "one refresh, one reading";
  }
};

TEST_F(Refresh, LampPatterns) {
  struct Case {
    int hour, minute, second;
    const char* lamps;
  } cases[] = {
      {0, 0, 0, "00000 000000 000000"},    {12, 0, 0, "01100 000000 000000"},
      {23, 59, 59, "10111 111011 111011"}, {16, 32, 32, "10000 100000 100000"},
      {1, 1, 1, "00001 000001 000001"},    {15, 31, 31, "01111 011111 011111"},
  };
  for (const Case& c : cases) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.SetClock(c.hour, c.minute, c.second);
    app::Form1& form = desktop.Start<app::Form1>();
    EXPECT_EQ(Lamps(form), c.lamps) << c.hour << ":" << c.minute << ":" << c.second;
    EXPECT_EQ(Lamps(form), Expected(c.hour, c.minute, c.second));
    EXPECT_EQ(desktop.pictureAssignments(), 17) << "the first refresh sets all seventeen lamps";
  }
}

struct ChangeCase {
  int from[3];
  int to[3];
  int assignments;
  std::vector<const char*> untouched;
  std::vector<std::string> writes;  // the lamps' writes in order, where given
};

class RefreshChange : public Refresh, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RefreshChange, AssignsOnlyLampsWhoseBitChanged) {
  const ChangeCase& c = GetParam();
  StartAt(c.from[0], c.from[1], c.from[2]);
  TickAt(c.to[0], c.to[1], c.to[2]);
  EXPECT_EQ(desktop.pictureAssignments(), c.assignments);
  EXPECT_EQ(desktop.CountCalls("SetWindowPos(" + kWindow + ",-1,0,0,0,0,19)"), 1)
      << "on top at every tick";
  EXPECT_EQ(Lamps(*form), Expected(c.to[0], c.to[1], c.to[2]));
  for (const char* lamp : c.untouched) {
    EXPECT_EQ(desktop.CountCalls(std::string(lamp) + "."), 0) << lamp << " was touched";
  }
  if (c.assignments == 0) {
    EXPECT_EQ(desktop.CountCalls("Led"), 0) << "no tag written";
  }
  if (!c.writes.empty()) {
    EXPECT_EQ(desktop.CallsStartingWith("Led"), c.writes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefreshChange,
    ::testing::Values(
        ChangeCase{{23, 59, 59}, {0, 0, 0}, 14, {"LedH(3)", "LedM(2)", "LedS(2)"}, {}},
        ChangeCase{{10, 20, 6}, {10, 20, 7}, 1, {}, {}},
        ChangeCase{{10, 20, 7}, {10, 20, 7}, 0, {}, {}},
        ChangeCase{{10, 20, 7}, {10, 20, 8}, 4, {}, {}},
        ChangeCase{{11, 59, 59}, {12, 0, 0}, 3 + 5 + 5, {}, {}},
        // Second 6 to 7 changes only the lowest second lamp.
        ChangeCase{{8, 0, 6}, {8, 0, 7}, 1, {}, {"LedS(0).Tag=1", "LedS(0).Picture=lit"}}),
    [](const auto& info) {
      const ChangeCase& c = info.param;
      char name[64];
      std::snprintf(name, sizeof name, "From%02d%02d%02dTo%02d%02d%02d", c.from[0], c.from[1],
                    c.from[2], c.to[0], c.to[1], c.to[2]);
      return std::string(name);
    });

// A refresh reads the clock once: a tick that straddles the hour shows one
// real time, never a mix of two.
TEST_F(Refresh, OneClockReadingPerRefresh) {
  // Every reading moves the clock on by 1 ms, so a second one after 10:59:59.999 would already see
  // 11:00:00.
  desktop.clockStepPerReadMs = 1;
  app::Form1& form = StartAt(10, 59, 59, 999);
  EXPECT_EQ(desktop.CountCalls("Now()"), 1);
  EXPECT_EQ(Lamps(form), Expected(10, 59, 59));
}

TEST_F(Refresh, FailedStepsAreSkipped) {
  app::Form1& form = StartAt(9, 30, 0);
  // Clock unreadable: the rows stay as they were, the window still goes on top.
  desktop.Fail("Now", fake::FailMode::Once);
  // The next tick falls within second 5. Since its reading fails, the lamps must still show second
  // 0 afterwards.
  desktop.SetClock(9, 30, 4, 999);
  desktop.ClearCalls();
  desktop.Advance(500);
  EXPECT_EQ(Lamps(form), Expected(9, 30, 0));
  EXPECT_EQ(desktop.CountCalls("SetWindowPos("), 1);

  // On top fails: the lamps are still brought up to date.
  desktop.Fail("SetWindowPos", fake::FailMode::Once);
  desktop.Advance(500);
  EXPECT_EQ(Lamps(form), Expected(9, 30, 5));

  // A failed tag write still assigns the picture; the next tick tries the tag again.
  desktop.Fail("LedS(1).Tag", fake::FailMode::Once);
  desktop.ClearCalls();
  desktop.Advance(500);  // second 6: bit 1 goes on
  // Second 5 is 101 and 6 is 110. The tag stays "0" while the picture is lit, so the next refresh
  // sees a difference and writes both again, although the second is the same.
  EXPECT_EQ(desktop.CountCalls("LedS(1).Picture=lit"), 1);
  EXPECT_EQ(form.LedS(1).Tag(), "0");
  desktop.ClearCalls();
  desktop.Advance(500);  // still second 6
  EXPECT_EQ(desktop.CallsStartingWith("LedS(1)."),
            (std::vector<std::string>{"LedS(1).Tag=1", "LedS(1).Picture=lit"}));
  EXPECT_EQ(desktop.escapedFailures(), 0);
}

TEST_F(Refresh, RefreshesEveryHalfSecond) {
  StartAt(7, 0, 0);
  desktop.ClearCalls();
  desktop.Advance(5000);
  // 5000 ms hold ten ticks of 500 ms, with one clock reading each.
  EXPECT_EQ(desktop.CountCalls("Now()"), 10);
  EXPECT_EQ(Lamps(*form), Expected(7, 0, 5));
}

using Centring = SaverTest;

TEST_F(Centring, PutsThePanelInTheMiddle) {
  // Positions are in twips, 15 to a pixel at 96 DPI. For 1920 pixels: 28800 / 2 - 5055 / 2 =
  // 11872.5.
  struct Case {
    int width, height;
    double left, top;
  } cases[] = {
      {1920, 1080, 11872.5, 6832.5},
      {1280, 720, 7072.5, 4132.5},
      {800, 600, 3472.5, 3232.5},
  };
  for (const Case& c : cases) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.screenWidth = c.width;
    desktop.screenHeight = c.height;
    app::Form1& form = desktop.Start<app::Form1>();
    EXPECT_DOUBLE_EQ(form.Frame1.Left(), c.left) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(form.Frame1.Top(), c.top) << c.width << "x" << c.height;
    EXPECT_DOUBLE_EQ(form.Frame1.Width, 5055);
    EXPECT_DOUBLE_EQ(form.Frame1.Height, 2535);
  }
}

TEST_F(Centring, OneFailedStepLeavesTheOther) {
  // Left keeps its design value of 720, while Top is still centred for the default 1920x1080
  // screen.
  desktop.Fail("Frame1.Left");
  app::Form1& form = Start("/s");
  EXPECT_DOUBLE_EQ(form.Frame1.Left(), 720);
  EXPECT_DOUBLE_EQ(form.Frame1.Top(), 6832.5);
  EXPECT_EQ(desktop.escapedFailures(), 0);
}

TEST_F(Centring, DesignPlacesOfTheLamps) {
  app::Form1& form = Start("/c");
  for (auto* row : {&form.LedH, &form.LedM, &form.LedS}) {
    for (int bit = 0; bit < row->Count(); ++bit) {
      const desktop::Image& lamp = (*row)(bit);
      // Bit 0 is the rightmost lamp at 4200 and each higher bit lies 840 further left, so bit 5
      // reaches 0. The width of 825 leaves a gap of 15.
      EXPECT_EQ(lamp.Left, 4200 - 840 * bit) << lamp.DisplayName();
      EXPECT_EQ(lamp.Width, 825) << lamp.DisplayName();
      EXPECT_EQ(lamp.container(), &form.Frame1) << lamp.DisplayName();
    }
  }
  EXPECT_EQ(form.LedH.Count(), 5);
  EXPECT_EQ(form.LedM.Count(), 6);
  EXPECT_EQ(form.LedS(5).Top, 1680);
  EXPECT_EQ(form.LED(1).Left, 840);
  EXPECT_FALSE(form.LED(0).Visible);
  EXPECT_THROW(form.LedH(5), std::out_of_range);
}

// Never activating: a refresh must not take activation back from another window.
TEST(SetOnTop, PassesTheTopmostOrNotTopmostHandleNeitherMovedSizedNorActivated) {
  fake::ScriptedDesktop desktop;
  desktop.arguments = "/p 1";
  app::Form1& form = desktop.Start<app::Form1>();
  desktop.ClearCalls();
  // -1 and -2 are HWND_TOPMOST and HWND_NOTOPMOST. The flags 19 are SWP_NOSIZE 1, SWP_NOMOVE 2 and
  // SWP_NOACTIVATE 16, which is why the four zeros for place and size have no effect.
  lib_ontop::SetOnTop(form, true);
  lib_ontop::SetOnTop(form, false);
  EXPECT_EQ(desktop.calls(),
            (std::vector<std::string>{"SetWindowPos(" + kWindow + ",-1,0,0,0,0,19)",
                                      "SetWindowPos(" + kWindow + ",-2,0,0,0,0,19)"}));
}

}  // namespace
