// Seven days of real-rate ticks with the chime file present: one chime per
// change of the hour, the lamps right at every refresh, a flat heap.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "app/Form1.h"
#include "tests/fake/ScriptedDesktop.h"
#include "tests/soak/LiveHeap.h"

namespace {

constexpr int kDays = 7;
constexpr int kRefreshMs = 500;
constexpr int kTicksPerRefresh = 5;  // Timer1 runs every 100 ms
constexpr long long kRefreshesPerDay = 24LL * 60 * 60 * 1000 / kRefreshMs;

// What the scripted desktop saw, counted as the calls go by: the run records
// nothing, so memory stays flat.
struct Counters {
  long long clockReads = 0;
  long long ticks = 0;
  long long chimes = 0;
  desktop::TimeOfDay lastRead;
};

// Describes the first lamp that disagrees with the time, or returns "".
std::string LampMismatch(const app::Form1& form, const desktop::TimeOfDay& time) {
  struct Row {
    const desktop::ControlArray<desktop::Image>& lamps;
    int value;
  } rows[] = {{form.LedH, time.hour}, {form.LedM, time.minute}, {form.LedS, time.second}};
  for (const Row& row : rows) {
    for (int bit = 0; bit < row.lamps.Count(); ++bit) {
      const int lit = row.value >> bit & 1;
      const desktop::Image& lamp = row.lamps(bit);
      if (lamp.Tag() != (lit ? "1" : "0") || lamp.Picture() != form.LED(lit).Picture()) {
        return lamp.DisplayName() + " tag \"" + lamp.Tag() + "\" at " + std::to_string(time.hour) +
               ":" + std::to_string(time.minute) + ":" + std::to_string(time.second);
      }
    }
  }
  return "";
}

TEST(Soak, SevenDaysOfRealRateTicks) {
  fake::ScriptedDesktop desktop;
  desktop.SetRecording(false);
  desktop.arguments = "/s";
  desktop.cursor = {800, 450};
  desktop.AddFile("hour.wav");
  desktop.SetClock(13, 37, 21, 250);  // refreshes fall at .750 and .250 of each second

  Counters seen;
  desktop.onCall = [&](const std::string& call) {
    switch (call[0]) {
      case 'N':
        if (call == "Now()") ++seen.clockReads, seen.lastRead = desktop.Clock();
        break;
      case 'G':
        if (call == "GetActiveWindow()") ++seen.ticks;
        break;
      case 's':
        if (call.compare(0, 14, "sndPlaySoundA(") == 0) ++seen.chimes;
        break;
    }
  };

  soak::StartHeapCount();
  app::Form1& form = desktop.Start<app::Form1>();
  ASSERT_TRUE(form.SaverRunning);
  ASSERT_EQ(seen.chimes, 0) << "chimed at start";

  std::array<soak::HeapReading, kDays + 1> heapAtDayEnd{};
  long long badRefreshes = 0, badChimes = 0, lampFaults = 0;
  std::string firstLampFault;
  int previousHour = seen.lastRead.hour;

  for (int day = 1; day <= kDays && !desktop.ended(); ++day) {
    for (long long refresh = 0; refresh < kRefreshesPerDay; ++refresh) {
      const Counters before = seen;
      desktop.Advance(kRefreshMs);
      if (desktop.ended()) break;

      if (seen.clockReads - before.clockReads != 1 ||
          seen.ticks - before.ticks != kTicksPerRefresh) {
        ++badRefreshes;
      }
      const desktop::TimeOfDay& time = seen.lastRead;
      const long long chimed = seen.chimes - before.chimes;
      if (chimed != (time.hour != previousHour ? 1 : 0)) ++badChimes;
      previousHour = time.hour;

      const std::string fault = LampMismatch(form, time);
      if (!fault.empty() && lampFaults++ == 0) firstLampFault = fault;
    }
    heapAtDayEnd[static_cast<std::size_t>(day)] = soak::ReadHeap();
  }

  ASSERT_FALSE(desktop.ended()) << "the saver ended by itself";
  EXPECT_EQ(seen.chimes, 24 * kDays) << "one chime per change of the hour";
  EXPECT_EQ(badChimes, 0) << "refreshes whose chime did not follow the change of the hour";
  EXPECT_EQ(badRefreshes, 0) << "intervals without one refresh and five watchdog ticks";
  EXPECT_EQ(lampFaults, 0) << "first: " << firstLampFault;
  EXPECT_EQ(desktop.escapedFailures(), 0);
  for (int day = 2; day <= kDays; ++day) {
    const soak::HeapReading& first = heapAtDayEnd[1];
    const soak::HeapReading& later = heapAtDayEnd[static_cast<std::size_t>(day)];
    EXPECT_EQ(later.blocks, first.blocks) << "live allocations, day 1 against day " << day;
    EXPECT_EQ(later.bytes, first.bytes) << "live bytes, day 1 against day " << day;
  }

  // A week on, a key still ends it at once.
  desktop.PressKey(0x20);
  desktop.Advance(0);
  EXPECT_TRUE(desktop.ended());
}

}  // namespace
