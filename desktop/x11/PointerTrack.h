#pragma once
// Where the saver tells its watchdog the pointer stands, kept from the pointer
// events its windows receive rather than asked of the server at every tick.
// A jump that is not the user moving the pointer is absorbed, not reported:
// - the first moments after the window is shown: an X server that learns the
//   position only while one of its windows is under the pointer (XWayland)
//   sends a catch-up motion then, and the focus may still flip;
// - the position a click brings along, for the same reason (over a window
//   the compositor sent no motion for), with the motion of the click's own
//   server time (KWin sends the catch-up as an enter and a motion just before
//   the press; under load the press may be stamped a millisecond later, or
//   come in a later read of the connection: a motion read together with the
//   press right after it is taken back too, and the latest motions count only from the
//   reading after the one they came before);
// - a change of the monitors' layout, after which the server puts the
//   pointer back on a monitor; its motion may come before the layout's event.
// - a pointer device that appears (XWayland's, once the compositor's seat
//   has a pointer): the server moves the pointer to the device's place.
// Every later motion is reported as the distance moved since.
#include <chrono>

namespace desktop::x11 {

// Whether a change of one input device, as XInput 2's HierarchyChanged tells
// it (the device's use and the change's flags), may move the pointer: a
// pointer device added, attached or enabled moves it to that device's place.
bool MovesThePointer(int use, int flags);

class PointerTrack {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSettle{300};

  // The first reading, taken when the window has the focus; positions until
  // settled are followed without moving the reported one. Started again (the
  // window's own reading after its map), the reported position stays what the
  // watchdog was told: a reading before the map comes from a server that may
  // not know where the pointer is (XWayland, where no X window was under it).
  void Start(int x, int y, Clock::time_point settled);
  bool Started() const { return started_; }
  bool Settling(Clock::time_point now) const { return !started_ || now < settled_; }

  // serverTime: the event's X time (0: unknown); pressNext: the next event,
  // read with it, is a press.
  void Moved(int x, int y, Clock::time_point now, unsigned long serverTime = 0,
             bool pressNext = false);
  void Clicked(int x, int y, unsigned long serverTime = 0);
  // The layout changed: what moved since the last reading is taken back, and
  // motion until settled is followed without counting.
  void Resettle(Clock::time_point settled);

  // The position to report; remembered as the last reading. Motions of the
  // latest server time that came since the last reading are not in it yet.
  void Read(int& x, int& y);
  int X() const { return reportedX_; }
  int Y() const { return reportedY_; }

 private:
  bool started_ = false;
  Clock::time_point settled_{};
  int lastX_ = 0, lastY_ = 0;          // the latest position the server gave
  int reportedX_ = 0, reportedY_ = 0;  // what the watchdog is told
  int readX_ = 0, readY_ = 0;          // what it was told last
  // The server time of the latest motion, and what was reported before the
  // first motion of that time.
  unsigned long motionTime_ = 0;
  int beforeX_ = 0, beforeY_ = 0;
  bool unread_ = false;     // motions of that time came after the last reading
  bool told_ = false;       // the watchdog has been told of them
  bool pressNext_ = false;  // the latest motion was read with the press after it
};

}  // namespace desktop::x11
