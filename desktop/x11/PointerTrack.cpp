#include "desktop/x11/PointerTrack.h"

#include <X11/extensions/XI2.h>

namespace desktop::x11 {

bool MovesThePointer(int use, int flags) {
  // A floating device moves no pointer of the core's; a removed or disabled
  // one leaves the pointer where it is.
  const bool pointer = use == XIMasterPointer || use == XISlavePointer;
  return pointer && (flags & (XIMasterAdded | XISlaveAdded | XISlaveAttached | XIDeviceEnabled));
}

void PointerTrack::Start(int x, int y, Clock::time_point settled) {
  if (!started_) {
    readX_ = x;
    readY_ = y;
  }
  started_ = true;
  settled_ = settled;
  lastX_ = x;
  lastY_ = y;
  reportedX_ = beforeX_ = readX_;
  reportedY_ = beforeY_ = readY_;
  unread_ = pressNext_ = false;
}

void PointerTrack::Moved(int x, int y, Clock::time_point now, unsigned long serverTime,
                         bool pressNext) {
  if (!started_) return;
  if (serverTime == 0 || serverTime != motionTime_) {
    motionTime_ = serverTime;
    beforeX_ = reportedX_;
    beforeY_ = reportedY_;
    told_ = false;
  }
  unread_ = true;
  pressNext_ = pressNext;
  if (!Settling(now)) {
    reportedX_ += x - lastX_;
    reportedY_ += y - lastY_;
  }
  lastX_ = x;
  lastY_ = y;
}

void PointerTrack::Clicked(int x, int y, unsigned long serverTime) {
  // The catch-up is the motion of the click's time, or the one read right
  // before the click: the server stamps each event as it makes it, and under load the
  // press may be a millisecond later. Once told, a motion stays told.
  const bool catchUp = (serverTime != 0 && serverTime == motionTime_) || pressNext_;
  if (catchUp && !told_) {
    reportedX_ = beforeX_;
    reportedY_ = beforeY_;
  }
  pressNext_ = false;
  lastX_ = x;
  lastY_ = y;
}

void PointerTrack::Resettle(Clock::time_point settled) {
  if (!started_) return;
  reportedX_ = beforeX_ = readX_;
  reportedY_ = beforeY_ = readY_;
  unread_ = pressNext_ = false;
  settled_ = settled;
}

void PointerTrack::Read(int& x, int& y) {
  // The press of the latest motions' time may still be on its way: the
  // server wrote the catch-up and the press apart, and this reading fell
  // between. Those motions count from the next reading on.
  if (unread_) {
    unread_ = false;
    x = readX_ = beforeX_;
    y = readY_ = beforeY_;
    return;
  }
  told_ = true;
  x = readX_ = reportedX_;
  y = readY_ = reportedY_;
}

}  // namespace desktop::x11
