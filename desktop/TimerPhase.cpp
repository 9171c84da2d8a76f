#include "desktop/TimerPhase.h"

#include <algorithm>

namespace desktop {

namespace {

constexpr long long kSecondMs = 1000;

long long FloorDiv(long long a, long long b) {
  const long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

bool OnWallClockBoundaries(int intervalMs) { return intervalMs > 0 && kSecondMs % intervalMs == 0; }

long long MillisToNextTick(long long wallMs, int intervalMs, long long lateMs) {
  if (intervalMs <= 0) return 0;
  const long long interval = intervalMs;
  if (!OnWallClockBoundaries(intervalMs)) {
    return lateMs > 0 && lateMs < interval ? interval - lateMs : interval;
  }
  // A timer woken a little early (at most the margin, never more than half an
  // interval) still counts as the tick of the coming boundary, so it is not
  // followed by a second tick a few milliseconds later.
  const long long early = std::min<long long>(kTickMarginMs, interval / 2);
  const long long slot = FloorDiv(wallMs - kTickMarginMs + early, interval);
  return (slot + 1) * interval + kTickMarginMs - wallMs;
}

}  // namespace desktop
