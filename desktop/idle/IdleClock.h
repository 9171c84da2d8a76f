#pragma once
// When to read an idle time that can only be asked for (the X server's), and
// what each reading means for the watcher. It is read when the idle time
// could first be reached and at no other time: before the first report, after
// the time still missing; after it, a full idle time later, as input right
// after a reading would reach it no sooner.
#include <cstdint>

namespace desktop::idle {

class IdleClock {
 public:
  explicit IdleClock(std::uint32_t idleMs) : idleMs_(idleMs) {}

  struct Reading {
    bool active = false;      // input since the idle time was reported: a new one begins
    bool idle = false;        // the idle time is reached (after `active` when both)
    std::int64_t waitMs = 0;  // until the next reading
  };

  // The source said `idleMs` since the last input at `nowMs` of a steady clock.
  Reading Read(std::int64_t nowMs, std::uint64_t idleMs);

 private:
  std::uint32_t idleMs_;
  bool reported_ = false;
  std::int64_t lastInputMs_ = 0;  // as of the report
};

}  // namespace desktop::idle
