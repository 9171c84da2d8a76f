// When timers tick: the rule alone, then the saver's refresh on the scripted
// desktop, whose timers follow the same rule in simulated time.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "desktop/TimerPhase.h"
#include "tests/unit/SaverFixture.h"

namespace {

using desktop::kTickMarginMs;
using desktop::MillisToNextTick;

constexpr long long kSecond = 1000;
constexpr long long kHour = 3600 * kSecond;
// A wall clock in milliseconds since the epoch: 2026-12-18 10:00:00 UTC.
constexpr long long kEpochMs = 1797588000LL * kSecond;

// How far a time lies past the last point where a tick belongs, which is the margin after a
// multiple of the interval; 0 means exactly there. The second remainder is needed because % keeps
// the sign of a negative number: with a margin of 2, time 1 and interval 500 give -1, then 499.
long long PastBoundary(long long wallMs, int interval) {
  return ((wallMs - kTickMarginMs) % interval + interval) % interval;
}

TEST(TimerPhase, FromEveryPhaseOfASecondTheNextTickIsTheMarginPastABoundary) {
  for (int interval : {100, 500, 1000}) {
    // Whole seconds, so phase is the millisecond within the second. The last base lies before the
    // epoch and checks negative times.
    for (long long base : {kEpochMs, kEpochMs + kHour, 0LL, -5 * kSecond}) {
      for (int phase = 0; phase < 1000; ++phase) {
        const long long now = base + phase;
        const long long wait = MillisToNextTick(now, interval);
        ASSERT_EQ(PastBoundary(now + wait, interval), 0)
            << "interval " << interval << " from " << now << " waits " << wait;
        // A wait of zero would make the same tick fire again at once.
        ASSERT_GT(wait, 0) << interval << " at " << phase;
        // The margin belongs in the bound: a timer woken 1 ms early, at 501, has had its tick for
        // 500 and waits 501 ms, to 1002.
        ASSERT_LE(wait, interval + kTickMarginMs) << interval << " at " << phase;
      }
    }
  }
}

TEST(TimerPhase, Table) {
  struct Case {
    const char* why;
    long long wallMs;
    int interval;
    // How late the current tick came. In the rows on wall clock boundaries the wait follows from
    // the clock alone: 532 waits 470 to reach 1002. A steady beat subtracts the lateness, 300 -
    // 100 = 200, but after a delay longer than its interval it starts over with a whole one.
    long long lateMs;
    long long wait;
  } cases[] = {
      {"on time: a whole interval", kEpochMs + 502, 500, 0, 500},
      {"a tick 30 ms late keeps the phase", kEpochMs + 532, 500, 30, 470},
      {"woken 1 ms early still counts as this boundary's", kEpochMs + 501, 500, 0, 501},
      {"woken before the second: a tick just past it", kEpochMs - 3, 500, 0, 5},
      {"at start, 0.45 s past the second", kEpochMs + 450, 500, 0, 52},
      {"at start, 0.45 s past the second, the watchdog", kEpochMs + 450, 100, 0, 52},
      {"at start, once a second", kEpochMs + 450, 1000, 0, 552},
      {"a handler that ran 700 ms: one late tick, then the phase", kEpochMs + 1202, 500, 200, 300},
      {"after a jump forward by an hour and 317 ms", kEpochMs + kHour + 819, 500, 0, 183},
      {"after a jump back by a minute and 120 ms", kEpochMs - 60 * kSecond + 382, 500, 0, 120},
      {"a steady beat: 300 ms from start", kEpochMs + 450, 300, 0, 300},
      {"a steady beat: 750 ms from start", kEpochMs + 123, 750, 0, 750},
      {"a steady beat keeps its pace after a late tick", kEpochMs + 800, 300, 100, 200},
      {"a steady beat loses a stall instead of catching up", kEpochMs + 800, 750, 2000, 750},
      {"a steady beat after a handler that ran long", kEpochMs + 800, 300, 700, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MillisToNextTick(c.wallMs, c.interval, c.lateMs), c.wait) << c.why;
  }
}

// Intervals that divide a second tick on its boundaries; any other keeps a steady beat.
TEST(TimerPhase, OnWallClockBoundaries) {
  // Dividing evenly is not enough: -500 leaves no remainder either but is refused, and 0 cannot be
  // a divisor at all. 2000 is a multiple of a second, not a divisor, so it keeps a steady beat.
  const struct {
    int interval;
    bool on;
  } cases[] = {
      {1, true},    {2, true},    {4, true},     {100, true},   {250, true},
      {500, true},  {1000, true}, {0, false},    {-500, false}, {3, false},
      {300, false}, {750, false}, {1500, false}, {2000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::OnWallClockBoundaries(c.interval), c.on) << "interval " << c.interval;
  }
}

// The saver on the scripted desktop, started at a time of day, recording when
// each refresh read the clock: in simulated time and on the wall clock.
struct Reading {
  // SetClock moves wallMs but not steadyMs, so gaps between refreshes are measured on the first
  // and the phase on the second.
  long long steadyMs, wallMs;
};

// The callback holds this object's address, so a SaverRun must stay where it was built and not be
// copied or moved.
struct SaverRun {
  fake::ScriptedDesktop desk;
  std::vector<Reading> readings;
  app::Form1* form = nullptr;

  SaverRun(int hour, int minute, int second, int millisecond, bool chimeFile = false) {
    desk.arguments = "/s";
    if (chimeFile) desk.AddFile("hour.wav");
    desk.SetClock(hour, minute, second, millisecond);
    // Set before the start, so that readings[0] is start-up's own refresh. A refresh reads the
    // clock once, so each reading stands for one refresh.
    desk.onCall = [this](const std::string& call) {
      if (call == "Now()") readings.push_back({desk.nowMs(), desk.wallMs()});
    };
    form = &desk.Start<app::Form1>();
  }
};

TEST(OnTime, FromAnyPhaseEachRefreshReadsTheClockAtMostTheMarginPastABoundary) {
  for (int phase : {0, 1, 2, 3, 120, 450, 499, 500, 501, 502, 777, 998, 999}) {
    SCOPED_TRACE("started " + std::to_string(phase) + " ms past the second");
    SaverRun run(12, 34, 56, phase);
    // Taking the phase off makes every run stop at the same wall time. The latest start, at .999,
    // still gets 20 ticks, from 12:34:57.002 to 12:35:06.502, which with start-up's refresh makes
    // the 21 below.
    run.desk.Advance(10600 - phase);  // to 12:35:06.600
    const std::vector<Reading>& r = run.readings;
    ASSERT_GE(r.size(), 21u) << "start-up's own refresh, then two a second";
    EXPECT_LE(r[1].steadyMs, 500 + kTickMarginMs) << "the first tick";
    // Start-up's own refresh reads at whatever phase the program was started, so it is left out.
    // The gap after it is left out too, since that one brings the timer onto the phase.
    for (std::size_t i = 1; i < r.size(); ++i) {
      EXPECT_LE(r[i].wallMs % 500, kTickMarginMs) << "refresh " << i << " read " << r[i].wallMs;
      if (i > 1) {
        EXPECT_EQ(r[i].steadyMs - r[i - 1].steadyMs, 500) << "refresh " << i;
      }
    }
    EXPECT_EQ(testing_support::Lamps(*run.form), testing_support::Expected(12, 35, 6));
    EXPECT_FALSE(run.desk.ended());
  }
}

TEST(OnTime, AJumpOfTheClockCostsAtMostOneLateTickNeverABurstOrAStall) {
  struct Jump {
    const char* why;
    int hour, minute, second, millisecond;
  } jumps[] = {
      // From 10:20:03.573.
      {"forward by an hour and 6.744 s", 11, 20, 10, 317},
      {"back by 50.693 s", 10, 19, 12, 880},
      {"back by a minute", 10, 19, 3, 573},
  };
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.why);
    SaverRun run(10, 20, 0, 450);
    run.desk.Advance(3123);
    run.desk.SetClock(jump.hour, jump.minute, jump.second, jump.millisecond);
    // Index of the first refresh after the jump. Start-up has already left a reading, so r[i - 1]
    // below exists.
    const std::size_t before = run.readings.size();
    run.desk.Advance(5000);
    const std::vector<Reading>& r = run.readings;
    int offPhase = 0;
    for (std::size_t i = before; i < r.size(); ++i) {
      // A tick still due at 10:20:04.002 comes 429 ms after the jump. With the clock put to
      // 11:20:10.317 it reads 10.746, which is 246 ms past the half second; the next, 256 ms
      // later, is back on the phase at 11.002.
      if (r[i].wallMs % 500 > kTickMarginMs) ++offPhase;
      const long long gap = r[i].steadyMs - r[i - 1].steadyMs;
      EXPECT_GT(gap, kTickMarginMs) << "two refreshes at once, " << i;
      EXPECT_LE(gap, 500 + kTickMarginMs) << "a stall before refresh " << i;
    }
    EXPECT_LE(offPhase, 1);
    EXPECT_EQ(r.size() - before, 10u) << "five seconds, two refreshes a second";
    EXPECT_LE(r.back().wallMs % 500, kTickMarginMs) << "back on the phase";
  }
}

TEST(OnTime, TheChimeSoundsWithinTheMarginOfTheHour) {
  SaverRun run(10, 59, 58, 450, true);
  long long chimedAt = -1;
  // Replaces the recorder that SaverRun installed, so readings stops growing from here. A second
  // chime would overwrite the time of the first and miss the margin.
  run.desk.onCall = [&](const std::string& call) {
    if (call.rfind("sndPlaySoundA(", 0) == 0) chimedAt = run.desk.wallMs();
  };
  run.desk.Advance(3000);
  ASSERT_GE(chimedAt, 0) << "no chime";
  // The scripted clock was set by time of day only, and its wall time is compared as milliseconds
  // since midnight. Both bounds matter: a chime before the hour is as wrong as a late one.
  EXPECT_GE(chimedAt, 11 * kHour);
  EXPECT_LE(chimedAt, 11 * kHour + kTickMarginMs);
}

}  // namespace
