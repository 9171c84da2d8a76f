#pragma once
// The ticks the benchmarks measure, each on its own form hosted by the null
// desktop and started with "/s", so the saver is running.
#include <array>

#include "app/Form1.h"
#include "bench/NullDesktop.h"

namespace bench {

enum class Kind {
  RefreshUnchanged,           // same second as the tick before: no lamp changes
  RefreshNextSecond,          // one second later than the tick before, for a minute
  RefreshMidnight,            // 23:59:59 then 00:00:00: fourteen lamps change
  RefreshUnchangedChimeFile,  // as RefreshUnchanged, with "hour.wav" present
  Watchdog,                   // Timer1 with SaverRunning, nothing moved
};

struct KindInfo {
  Kind kind;
  const char* name;
};

constexpr std::array<KindInfo, 5> kKinds{{
    {Kind::RefreshUnchanged, "refresh_unchanged"},
    {Kind::RefreshNextSecond, "refresh_second"},
    {Kind::RefreshMidnight, "refresh_midnight"},
    {Kind::RefreshUnchangedChimeFile, "refresh_unchanged_chimefile"},
    {Kind::Watchdog, "watchdog"},
}};

class Rig {
 public:
  explicit Rig(Kind kind);
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Not measured: brings the form to the state right before tick n (from 0).
  void SetUp(long n);
  // The measured tick itself.
  void Tick();
  // The first character of each lamp's tag, hour row first, then minute and
  // second rows, each from bit 0: what the lamps show.
  std::array<char, 17> LampTags() const;
  // Lamps whose tag differs between two readings of LampTags.
  static int Changed(const std::array<char, 17>& before, const std::array<char, 17>& after);

  // Tick n of a tight loop, set-up included; it costs a clock write beside
  // the tick, except that midnight alternates 23:59:59 and 00:00:00, both of
  // which change fourteen lamps.
  void Step(long n);

  NullDesktop os;
  app::Form1 form;

 private:
  Kind kind_;
};

}  // namespace bench
