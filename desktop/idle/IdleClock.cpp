#include "desktop/idle/IdleClock.h"

namespace desktop::idle {

IdleClock::Reading IdleClock::Read(std::int64_t nowMs, std::uint64_t idleMs) {
  Reading reading;
  const std::int64_t lastInput = nowMs - static_cast<std::int64_t>(idleMs);
  // Input after a report moves the last input past the report, so at least a
  // whole idle time later than the input known then; half of one keeps the
  // two clocks' small disagreements from counting as input.
  if (reported_ && lastInput - lastInputMs_ > idleMs_ / 2) {
    reading.active = true;
    reported_ = false;
  }
  if (!reported_ && idleMs >= idleMs_) {
    reading.idle = true;
    reported_ = true;
    lastInputMs_ = lastInput;
  }
  reading.waitMs = reported_ ? idleMs_ : static_cast<std::int64_t>(idleMs_ - idleMs);
  return reading;
}

}  // namespace desktop::idle
