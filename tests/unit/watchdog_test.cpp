/*
 * Drives the saver's watchdog on the scripted desktop in steps of 100 ms and checks when it ends
 * the program. The watchdog does nothing until start-up has set SaverRunning; its first tick then
 * records the cursor, and later ticks compare against that position. On a tick the active window
 * is tested before the cursor is read, and a key press ends the saver without waiting for a tick.
 * Many tests build a desktop of their own for each case, because an ended desktop cannot serve the
 * next one.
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
  // One interval of the watchdog, so a call brings one tick.
  void Tick() { desktop.Advance(100); }
};

TEST_F(Watchdog, TicksDuringStartUpDoNothing) {
  // The yield takes a second and the prompt stays open for one: ten ticks each.
  desktop.yieldTakesMs = 1000;
  // Another window is active throughout the yield, which would end the saver if the watchdog were
  // already looking.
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
  // Shows that timers really ticked behind the open prompt; otherwise the zero above would prove
  // nothing.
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

  // Two seconds of ticks with an unchanged cursor.
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_FALSE(desktop.ended()) << "a still cursor never ends it";

  desktop.cursor = {301, 200};
  Tick();
  EXPECT_TRUE(desktop.ended());
}

TEST_F(Watchdog, FirstTickRecordsEvenAfterMovementDuringStartUp) {
  // Moves the cursor in the middle of start-up. The first tick must record (900, 10), not the (10,
  // 10) from before, or the second tick would see a difference and end.
  desktop.onCall = [&](const std::string& call) {
    if (call == "DoEvents()") desktop.cursor = {900, 10};
  };
  StartWithCursorAt(10, 10);
  Tick();
  EXPECT_FALSE(desktop.ended()) << "the first tick only records";
  Tick();
  EXPECT_FALSE(desktop.ended());
}

TEST_F(Watchdog, OnePixelInEitherAxisEnds) {
  struct Move {
    int dx, dy;
  } moves[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}};
  for (const Move& move : moves) {
    // Hides the fixture's desktop on purpose: each move needs a saver that has not ended yet.
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.cursor = {640, 360};
    desktop.Start<app::Form1>();
    desktop.Advance(100);
    desktop.cursor = {640 + move.dx, 360 + move.dy};
    // The Advance(100) above finished on the recording tick, so the next is 100 ms away: still
    // running after 99 and ended after one more.
    desktop.Advance(99);
    EXPECT_FALSE(desktop.ended()) << "not before the tick";
    desktop.Advance(1);
    EXPECT_TRUE(desktop.ended()) << "move " << move.dx << "," << move.dy;
  }
}

TEST_F(Watchdog, MoveAndReturnBetweenTicksIsNotSeen) {
  StartWithCursorAt(640, 360);
  Tick();
  // The three steps add up to 100 ms, and the cursor is back after 60, before the tick compares
  // it. Only the position at a tick counts.
  desktop.Advance(30);
  desktop.cursor = {700, 400};
  desktop.Advance(30);
  desktop.cursor = {640, 360};
  desktop.Advance(40);
  Tick();
  EXPECT_FALSE(desktop.ended());
}

TEST_F(Watchdog, LostActivationEndsBeforeTheCursorIsRead) {
  // A handle of 0 stands for no active window at all, which must end the saver just like a foreign
  // one.
  for (desktop::Handle other : {fake::ScriptedDesktop::kOtherWindow, desktop::Handle{0}}) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.Start<app::Form1>();
    desktop.Advance(100);
    desktop.StealActivation(other);
    // Leaves only the calls of the coming tick, so the exact list below proves that GetCursorPos
    // was not reached.
    desktop.ClearCalls();
    desktop.Advance(100);
    EXPECT_TRUE(desktop.ended()) << "active window " << other;
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{"GetActiveWindow()", "End()"}));
  }
}

TEST_F(Watchdog, AnyKeyEndsInEveryStateAndIsConsumed) {
  // The moments a key can arrive: inside start-up's yield, before the first tick, and after a
  // position was recorded.
  enum When { DuringYield, Unrecorded, Recorded };
  const std::int16_t keys[] = {'A',           27 /* Escape */, ' ',
                               37 /* left */, 18 /* Alt */,    121 /* F10 */};
  for (When when : {DuringYield, Unrecorded, Recorded}) {
    for (std::int16_t key : keys) {
      for (std::int16_t shift : {0, 1, 2, 4, 7}) {
        fake::ScriptedDesktop desktop;
        desktop.arguments = "/s";
        // Start does not return until the yield is over, so this key has to be queued beforehand.
        if (when == DuringYield) desktop.PressKey(key, shift);
        app::Form1& form = desktop.Start<app::Form1>();
        if (when == Recorded) desktop.Advance(100);
        if (when != DuringYield) {
          ASSERT_FALSE(desktop.ended());
          desktop.PressKey(key, shift);
          // One millisecond delivers the key and is too short for a watchdog tick, so the end can
          // only come from the key.
          desktop.Advance(1);
        }
        EXPECT_TRUE(desktop.ended()) << "key " << key << " shift " << shift << " state " << when;
        EXPECT_EQ(desktop.lastKeyCode(), 0) << "key " << key;
        // A key during the yield stops start-up before the flag is set; later the flag is already
        // on and ending does not clear it.
        EXPECT_EQ(form.SaverRunning, when != DuringYield);
      }
    }
  }
}

TEST_F(Watchdog, FailuresCountAsMet) {
  // The active-window test fails to evaluate: it ends.
  desktop.Fail("GetActiveWindow", fake::FailMode::Once);
  StartWithCursorAt(50, 50);
  Tick();
  EXPECT_TRUE(desktop.ended());

  // A failed cursor read is a cursor at (0, 0): recorded when nothing is...
  fake::ScriptedDesktop first;
  first.arguments = "/s";
  first.cursor = {50, 50};
  app::Form1& form = first.Start<app::Form1>();
  // Set after Start so that it hits the read made by the first tick.
  first.Fail("GetCursorPos", fake::FailMode::Once);
  first.Advance(100);
  EXPECT_FALSE(first.ended());
  EXPECT_TRUE(form.CursorRecorded);
  EXPECT_EQ(form.LastCursorPos.x, 0);
  EXPECT_EQ(form.LastCursorPos.y, 0);
  first.Advance(100);  // ...and the real position differs from it
  EXPECT_TRUE(first.ended());

  // ...and ends the saver once a position is recorded.
  fake::ScriptedDesktop later;
  later.arguments = "/s";
  later.cursor = {50, 50};
  later.Start<app::Form1>();
  later.Advance(100);
  // The recorded position is (50, 50), so the failed read, taken as (0, 0), counts as a move.
  later.Fail("GetCursorPos", fake::FailMode::Once);
  later.Advance(100);
  EXPECT_TRUE(later.ended());
  EXPECT_EQ(later.escapedFailures(), 0);
}

// The top-left corner is a position like any other.
TEST_F(Watchdog, CursorAtTheOrigin) {
  // A saver that took a zero position to mean "nothing recorded" would miss the moves away from
  // (0, 0); CursorRecorded keeps the two apart.
  struct Case {
    const char* why;
    desktop::PointApi start, then;
    bool ends;
  } cases[] = {
      {"resting at (0, 0) stays", {0, 0}, {0, 0}, false},
      {"leaving (0, 0) ends", {0, 0}, {1, 0}, true},
      {"leaving (0, 0) downwards ends", {0, 0}, {0, 1}, true},
      {"arriving at (0, 0) ends", {5, 5}, {0, 0}, true},
      {"on the left edge, then moved", {0, 500}, {0, 501}, true},
      {"on the top edge, still", {700, 0}, {700, 0}, false},
  };
  for (const Case& c : cases) {
    fake::ScriptedDesktop desktop;
    desktop.arguments = "/s";
    desktop.cursor = c.start;
    desktop.Start<app::Form1>();
    // The first of these ticks records and the other four compare, so the cursor is known to have
    // been accepted at rest before it moves.
    for (int i = 0; i < 5; ++i) desktop.Advance(100);
    ASSERT_FALSE(desktop.ended()) << c.why;
    desktop.cursor = c.then;
    desktop.Advance(100);
    EXPECT_EQ(desktop.ended(), c.ends) << c.why;
  }
}

}  // namespace
