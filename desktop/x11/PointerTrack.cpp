#include "desktop/x11/PointerTrack.h"

namespace desktop::x11 {

void PointerTrack::Start(int x, int y, Clock::time_point settled) {
  started_ = true;
  settled_ = settled;
  lastX_ = reportedX_ = readX_ = x;
  lastY_ = reportedY_ = readY_ = y;
}

void PointerTrack::Moved(int x, int y, Clock::time_point now, unsigned long serverTime) {
  if (!started_) return;
  if (serverTime == 0 || serverTime != motionTime_) {
    motionTime_ = serverTime;
    beforeX_ = reportedX_;
    beforeY_ = reportedY_;
  }
  if (!Settling(now)) {
    reportedX_ += x - lastX_;
    reportedY_ += y - lastY_;
  }
  lastX_ = x;
  lastY_ = y;
}

void PointerTrack::Clicked(int x, int y, unsigned long serverTime) {
  if (serverTime != 0 && serverTime == motionTime_) {
    reportedX_ = beforeX_;
    reportedY_ = beforeY_;
  }
  lastX_ = x;
  lastY_ = y;
}

void PointerTrack::Resettle(Clock::time_point settled) {
  if (!started_) return;
  reportedX_ = readX_;
  reportedY_ = readY_;
  settled_ = settled;
}

void PointerTrack::Read(int& x, int& y) {
  x = readX_ = reportedX_;
  y = readY_ = reportedY_;
}

}  // namespace desktop::x11
