/*
 * Puts a form on the null desktop into a known state and drives it one tick at a time. The
 * constructor loads the form and runs its first ticks. After that a caller either pairs SetUp with
 * Tick, to measure the tick alone, or calls Step, which sets the clock and ticks in one go.
 */
#include "bench/Ticks.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace bench {

namespace {

constexpr desktop::TimeOfDay kBeforeMidnight{23, 59, 59};
constexpr desktop::TimeOfDay kMidnight{0, 0, 0};

// 10:20:00 plus that many seconds, round the clock.
desktop::TimeOfDay After1020(long seconds) {
  const long t = (10 * 3600L + 20 * 60 + seconds) % 86400;
  return {static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60), static_cast<int>(t % 60)};
}

}  // namespace

Rig::Rig(Kind kind) : form(os), kind_(kind) {
  os.chimeFilePresent = kind == Kind::RefreshUnchangedChimeFile;
  // Set before Load, which already refreshes. Starting at 10:20:00 puts tick 0, at 10:20:01, one
  // second later.
  os.clock = kind == Kind::RefreshNextSecond ? After1020(0) : desktop::TimeOfDay{10, 20, 30};
  form.Attach(&os);
  form.Load();  // the run path, which refreshes once
  if (!form.SaverRunning) {
    std::fputs("bench: the form did not start running\n", stderr);
    std::abort();
  }
  // Past the first-tick paths: the cursor is recorded, the lamps are tagged.
  form.Timer1_Timer();
  form.RefreshClock();
}

void Rig::SetUp(long n) {
  switch (kind_) {
    case Kind::RefreshNextSecond:
      os.clock = After1020(n + 1);
      break;
    case Kind::RefreshMidnight:
      os.clock = kBeforeMidnight;
      // Shows 23:59:59 ahead of the measured tick, which then changes 4 + 5 + 5 lamps, the ones in
      // binary 23, 59 and 59.
      form.RefreshClock();
      os.clock = kMidnight;
      break;
    default:
      break;
  }
}

void Rig::Tick() {
  if (kind_ == Kind::Watchdog) {
    form.Timer1_Timer();
  } else {
    form.RefreshClock();
  }
}

std::array<char, 17> Rig::LampTags() const {
  std::array<char, 17> tags{};
  // The three rows together must not exceed 17 lamps, the size of tags.
  std::size_t slot = 0;
  for (const auto* row : {&form.LedH, &form.LedM, &form.LedS}) {
    for (int bit = 0; bit < row->Count(); ++bit) {
      const std::string& tag = (*row)(bit).Tag();
      tags[slot++] = tag.empty() ? '\0' : tag[0];
    }
  }
  return tags;
}

int Rig::Changed(const std::array<char, 17>& before, const std::array<char, 17>& after) {
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  return changed;
}

void Rig::Step(long n) {
  switch (kind_) {
    case Kind::RefreshNextSecond:
      os.clock = After1020(n + 1);
      break;
    case Kind::RefreshMidnight:
      // Even n gives midnight and odd n 23:59:59, so consecutive calls swing between the two.
      os.clock = n % 2 ? kBeforeMidnight : kMidnight;
      break;
    default:
      break;
  }
  Tick();
}

}  // namespace bench
