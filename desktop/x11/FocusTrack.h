#pragma once
// Whether the saver's window holds the focus, as Form1's watchdog is told
// (GetActiveWindow), kept from FocusIn and FocusOut. Until the focus has
// settled it counts as held and a flip away is taken back, not counted:
// - from the first ask (SetForegroundWindow) until the window is mapped and
//   the focus taken, kMapWait at most;
// - the first moments after that take, while a window manager may still
//   move the focus;
// - any later moments the run declares unsettled (SettleUntil), such as the
//   pointer's entry after the full screen is taken again under sway.
#include <chrono>

namespace desktop::x11 {

class FocusTrack {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the window may take to be mapped before the focus is counted.
  static constexpr std::chrono::seconds kMapWait{2};

  // The form asked for the focus; only the first ask starts the wait.
  void Want(Clock::time_point now);
  bool Wanted() const { return wanted_; }
  // The focus was asked of the server. The first time (true) the first
  // moments run until settled, whatever the map wait had left.
  bool Took(Clock::time_point settled);
  bool Taken() const { return taken_; }
  // Unsettled until then at least; never shortens the time left.
  void SettleUntil(Clock::time_point settled);
  // A FocusIn (true) or FocusOut of the window; true when the focus is to be
  // taken back.
  bool Changed(bool focused, Clock::time_point now);
  bool Held(Clock::time_point now) const;
  // As the last FocusIn or FocusOut said.
  bool Focused() const { return focused_; }

 private:
  bool wanted_ = false;
  bool taken_ = false;
  bool focused_ = false;  // as the last FocusIn or FocusOut said
  Clock::time_point settled_{};
};

}  // namespace desktop::x11
