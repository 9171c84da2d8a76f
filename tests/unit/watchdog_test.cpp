/*
 * Runs app::Form1 on a scripted desktop whose clock moves only as a test or the scripted start-up
 * moves it, and checks what ends the saver: a changed cursor position, a lost activation or a key.
 * Cursor, arguments and early failures are set before Start, because start-up already runs inside
 * that call. Each test then advances time in ticks and reads desktop.ended(), the form's recorded
 * position or the log of calls. Tests that loop over cases build a fresh desktop per case, hiding
 * the fixture's, since a run that has ended cannot serve the next case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/unit/SaverFixture.h"

namespace {

using testing_support::SaverTest;

struct Watchdog : SaverTest {
  // A running saver whose first tick has not come yet.
  app::Form1& StartWithCursorAt(int x, int y) {
    desktop.cursor = {x, y};
    return Start("/s");
  }
  // One watchdog period. AMoveEndsAtTheNextTick pins its length: 99 ms after a tick nothing has
  // happened yet, and one more millisecond brings the next.
  void Tick() { desktop.Advance(100); }
};

TEST_F(Watchdog, TicksDuringStartUpDoNothing) {
  // The yield takes a second and the prompt stays open for one: ten ticks each.
  desktop.yieldTakesMs = 1000;
  // With another window active, a single tick that did its test during the yield would end the
  // saver.
  desktop.activeWindow = fake::ScriptedDesktop::kOtherWindow;
  app::Form1& form = StartWithCursorAt(300, 200);
  EXPECT_EQ(desktop.CountCalls("GetActiveWindow"), 0);
  EXPECT_EQ(desktop.CountCalls("GetCursorPos"), 0);
  EXPECT_FALSE(form.CursorRecorded);
  EXPECT_FALSE(desktop.ended());

  fake::ScriptedDesktop prompting;
  prompting.arguments = "/c";
  prompting.AnswerPrompt(desktop::kIdNo, 1000);
  prompting.Start<app::Form1>();
  EXPECT_EQ(prompting.CountCalls("GetActiveWindow"), 0);
  // Shows that timers fired during the prompt; without it the zero above could pass merely because
  // the clock stood still.
  EXPECT_GE(prompting.CountCalls("Now()"), 2) << "refreshes did run while the prompt was open";
}

// Waiting -> Unrecorded -> Recorded -> Ended.
TEST_F(Watchdog, StateTable) {
  app::Form1& form = StartWithCursorAt(300, 200);
  ASSERT_TRUE(form.SaverRunning);
  EXPECT_FALSE(form.CursorRecorded) << "Unrecorded after start-up";

  Tick();
  EXPECT_TRUE(form.CursorRecorded) << "Recorded after the first tick";
  EXPECT_EQ(form.LastCursorPos.x, 300);
  EXPECT_EQ(form.LastCursorPos.y, 200);
  EXPECT_FALSE(desktop.ended());

  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_FALSE(desktop.ended()) << "a still cursor never ends it";

  desktop.cursor = {301, 200};
  Tick();
  EXPECT_TRUE(desktop.ended());
}

TEST_F(Watchdog, FirstTickRecordsEvenAfterMovementDuringStartUp) {
  // Moves the cursor from inside the yield, after the start position was set. The first tick
  // therefore records (900, 10); were (10, 10) the base, one of the two ticks below would see a
  // move and end the saver.
  desktop.onCall = [&](const std::string& call) {
    if (call == "DoEvents()") desktop.cursor = {900, 10};
  };
  StartWithCursorAt(10, 10);
  Tick();
  EXPECT_FALSE(desktop.ended()) << "the first tick only records";
  Tick();
  EXPECT_FALSE(desktop.ended());
}

TEST_F(Watchdog, MoveAndReturnBetweenTicksIsNotSeen) {
  StartWithCursorAt(640, 360);
  Tick();
  // 30 + 30 + 40 ms make exactly one period, so the tick falls when the cursor is back at (640,
  // 360). Only positions at ticks are compared.
  desktop.Advance(30);
  desktop.cursor = {700, 400};
  desktop.Advance(30);
  desktop.cursor = {640, 360};
  desktop.Advance(40);
  Tick();
  EXPECT_FALSE(desktop.ended());
}

TEST_F(Watchdog, LostActivationEndsBeforeTheCursorIsRead) {
  // Handle 0 stands for no active window at all, which must count as lost just like another
  // window.
  for (desktop::Handle other : {fake::ScriptedDesktop::kOtherWindow, desktop::Handle{0}}) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.Start<app::Form1>();
    desktop.Advance(100);
    desktop.StealActivation(other);
    // Drops the calls of start-up and the first tick, so that the exact list below holds the
    // second tick alone: no GetCursorPos comes between the window test and the end.
    desktop.ClearCalls();
    desktop.Advance(100);
    EXPECT_TRUE(desktop.ended()) << "active window " << other;
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{"GetActiveWindow()", "End()"}));
  }
}

TEST_F(Watchdog, AnyKeyEndsInEveryStateAndIsConsumed) {
  enum When { DuringYield, Unrecorded, Recorded };
  const std::int16_t keys[] = {'A',           27 /* Escape */, ' ',
                               37 /* left */, 18 /* Alt */,    121 /* F10 */};
  for (When when : {DuringYield, Unrecorded, Recorded}) {
    for (std::int16_t key : keys) {
      for (std::int16_t shift : {0, 1, 2, 4, 7}) {
        fake::ScriptedDesktop desktop;
        desktop.arguments = "/s";
        // Pressed before Start, the key waits and is delivered during the yield, so the saver ends
        // before SaverRunning is ever set.
        if (when == DuringYield) desktop.PressKey(key, shift);
        app::Form1& form = desktop.Start<app::Form1>();
        if (when == Recorded) desktop.Advance(100);
        if (when != DuringYield) {
          ASSERT_FALSE(desktop.ended());
          desktop.PressKey(key, shift);
          // Long enough to deliver the key but far short of a tick, so the end can only come from
          // the key.
          desktop.Advance(1);
        }
        EXPECT_TRUE(desktop.ended()) << "key " << key << " shift " << shift << " state " << when;
        // A key code of 0 after the handler is how consumption shows: nothing is left for a later
        // handler to act on.
        EXPECT_EQ(desktop.lastKeyCode(), 0) << "key " << key;
        EXPECT_EQ(form.SaverRunning, when != DuringYield);
      }
    }
  }
}

// A failed test counts as met: an active-window test ends the saver; a
// cursor read is (0, 0), recorded when nothing is, a move once a position is.
TEST_F(Watchdog, FailuresCountAsMet) {
  struct Case {
    const char* why;
    const char* operation;  // fails once
    int ticksBefore;        // ticks before it is armed; -1: armed before start-up
    bool endsAtTheNextTick;
  } cases[] = {
      {"the active-window test fails to evaluate", "GetActiveWindow", -1, true},
      {"the first cursor read fails: (0, 0) recorded", "GetCursorPos", 0, false},
      {"a cursor read fails once a position is recorded", "GetCursorPos", 1, true},
  };
  for (const Case& c : cases) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.cursor = {50, 50};
    // Start-up does not call GetActiveWindow, so a failure armed here is still unspent at the
    // first tick.
    if (c.ticksBefore < 0) desktop.Fail(c.operation, fake::FailMode::Once);
    app::Form1& form = desktop.Start<app::Form1>();
    for (int i = 0; i < c.ticksBefore; ++i) desktop.Advance(100);
    // Armed after the earlier ticks, so the one failure hits the next read. With (50, 50)
    // recorded, the failed read gives (0, 0), which differs and ends the saver; with nothing
    // recorded, (0, 0) itself becomes the position.
    if (c.ticksBefore >= 0) desktop.Fail(c.operation, fake::FailMode::Once);
    desktop.Advance(100);
    if (!c.endsAtTheNextTick) {
      EXPECT_FALSE(desktop.ended()) << c.why;
      EXPECT_TRUE(form.CursorRecorded) << c.why;
      EXPECT_EQ(form.LastCursorPos.x, 0) << c.why;
      EXPECT_EQ(form.LastCursorPos.y, 0) << c.why;
      desktop.Advance(100);  // the real position differs from it
    }
    EXPECT_TRUE(desktop.ended()) << c.why;
    // The failure must be handled within the app; ending because an error got out would not count.
    EXPECT_EQ(desktop.escapedFailures(), 0) << c.why;
  }
}

// A move is seen at the next tick, not before; the top-left corner is a
// position like any other.
TEST_F(Watchdog, AMoveEndsAtTheNextTick) {
  // The rows around (0, 0) keep that point from doubling as a mark for "nothing recorded": if it
  // did, leaving it would only record again and the saver would run on.
  struct Case {
    const char* why;
    desktop::PointApi start;
    int ticksBefore;  // before the move; the first records the position
    desktop::PointApi then;
    bool ends;
  } cases[] = {
      {"one pixel right", {640, 360}, 1, {641, 360}, true},
      {"one pixel left", {640, 360}, 1, {639, 360}, true},
      {"one pixel down", {640, 360}, 1, {640, 361}, true},
      {"one pixel up", {640, 360}, 1, {640, 359}, true},
      {"one pixel each way", {640, 360}, 1, {641, 361}, true},
      {"resting at (0, 0) stays", {0, 0}, 5, {0, 0}, false},
      {"leaving (0, 0) ends", {0, 0}, 5, {1, 0}, true},
      {"leaving (0, 0) downwards ends", {0, 0}, 5, {0, 1}, true},
      {"arriving at (0, 0) ends", {5, 5}, 5, {0, 0}, true},
      {"on the left edge, then moved", {0, 500}, 5, {0, 501}, true},
      {"on the top edge, still", {700, 0}, 5, {700, 0}, false},
  };
  for (const Case& c : cases) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.cursor = c.start;
    desktop.Start<app::Form1>();
    for (int i = 0; i < c.ticksBefore; ++i) desktop.Advance(100);
    ASSERT_FALSE(desktop.ended()) << c.why;
    desktop.cursor = c.then;
    // The loop above stopped exactly on a tick, so 99 ms reach the last moment before the next
    // one.
    desktop.Advance(99);
    EXPECT_FALSE(desktop.ended()) << c.why << ": not before the tick";
    desktop.Advance(1);
    EXPECT_EQ(desktop.ended(), c.ends) << c.why;
  }
}

}  // namespace
