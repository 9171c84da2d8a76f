/*
 * Keeps the focus state as two one-way flags and a deadline, settled_, which Took sets outright
 * and SettleUntil only moves later.
 */
#include "desktop/x11/FocusTrack.h"

namespace desktop::x11 {

void FocusTrack::Want(Clock::time_point now) {
  if (wanted_) return;
  wanted_ = true;
  settled_ = now + kMapWait;
}

bool FocusTrack::Took(Clock::time_point settled) {
  if (taken_) return false;
  taken_ = true;
  settled_ = settled;
  return true;
}

void FocusTrack::SettleUntil(Clock::time_point settled) {
  if (settled_ < settled) settled_ = settled;
}

bool FocusTrack::Changed(bool focused, Clock::time_point now) {
  focused_ = focused;
  // Before the first take there is nothing to take back; Held answers through wanted_ then.
  return !focused && taken_ && now < settled_;
}

bool FocusTrack::Held(Clock::time_point now) const {
  return (wanted_ && now < settled_) || focused_;
}

}  // namespace desktop::x11
