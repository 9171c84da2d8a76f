#pragma once
// When a timer ticks. A timer whose interval divides a second ticks on the
// wall clock's boundaries (each multiple of the interval past the full
// second) plus a small margin, so the clock a handler reads already shows the
// new second; any other interval keeps a steady beat. Worked out afresh from
// the wall clock at every tick, so a clock set forwards or back costs at most
// one late tick: never a burst, never a wait longer than interval + margin.

namespace desktop {

// Milliseconds past each boundary that a tick is aimed at.
constexpr int kTickMarginMs = 2;

// Whether ticks of this interval are laid on the wall clock's boundaries.
bool OnWallClockBoundaries(int intervalMs);

// Milliseconds from now to the next tick of a timer of intervalMs, asked at
// start or at a tick that came lateMs after it was due. wallMs is the wall
// clock now, counted from any full second (the epoch, local midnight): UTC
// and local time share their second boundaries. lateMs matters only to a
// steady beat, which loses a stall instead of catching up on it.
long long MillisToNextTick(long long wallMs, int intervalMs, long long lateMs = 0);

}  // namespace desktop
