#include "desktop/x11/PointerTrack.h"

namespace desktop::x11 {

void PointerTrack::Start(int x, int y, Clock::time_point settled) {
  started_ = true;
  settled_ = settled;
  lastX_ = reportedX_ = x;
  lastY_ = reportedY_ = y;
}

void PointerTrack::Moved(int x, int y, Clock::time_point now) {
  if (!started_) return;
  if (!Settling(now)) {
    reportedX_ += x - lastX_;
    reportedY_ += y - lastY_;
  }
  lastX_ = x;
  lastY_ = y;
}

void PointerTrack::Clicked(int x, int y) {
  lastX_ = x;
  lastY_ = y;
}

}  // namespace desktop::x11
