#pragma once
// Hosts one form in an X window: the host's window (or the root, or one of
// our own), timers on the event loop, sizes and the painting of the lamps.
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop/Controls.h"
#include "desktop/x11/LampPixmaps.h"
#include "desktop/x11/Options.h"

namespace desktop::x11 {

class X11Services;

class FormHost final : public desktop::FormPeer {
 public:
  FormHost(Display* display, X11Services& services);
  ~FormHost() override;
  FormHost(const FormHost&) = delete;
  FormHost& operator=(const FormHost&) = delete;

  // Takes the window the options name, or makes one; the error in a line, or "".
  std::string Open(const Options& options, const char* title);
  void Adopt(desktop::Form& form);
  void StartTimers();
  // Raises LoadHosted: the daemon, not the form, ends the program.
  void RaiseLoad();

  // The event loop's parts.
  int ConnectionFd() const { return ConnectionNumber(display_); }
  // Milliseconds until the next timer is due; -1 with none running.
  int MillisToNextTimer() const;
  void FireDueTimers();
  // Events that Xlib read already and holds; poll does not see them.
  bool EventsQueued() const { return XQLength(display_) > 0; }
  // Handles every event there is now, then flushes.
  void HandlePendingEvents();
  // Paints what is due and sends what was drawn.
  void Flush();

  // SetWindowPos: only a window of our own is ever restacked.
  void KeepAbove(bool above);

  // FormPeer
  Handle WindowHandle() const override { return static_cast<Handle>(window_); }
  double ClientWidthTwips() const override;
  double ClientHeightTwips() const override;
  void Setting(desktop::Control&, desktop::Property) override {}
  void Changed(desktop::Control& control, desktop::Property property) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct TimerState {
    desktop::Timer* timer;
    Clock::time_point due;
  };

  std::string Probe(Window window);
  void MakeOwnWindow(const char* title);
  void Dispatch(const XEvent& event);
  void SizeChanged(int width, int height, bool force);
  // The DPI the panel is laid out at, and the lamp pixmaps for it.
  void Refit();

  // Layout and painting (FormPaint.cpp).
  struct Place {
    int x, y;
  };
  Place ImagePlace(const desktop::Image& image) const;
  Pixmap ShownPixmap(const desktop::Image& image) const;
  void DrawImage(const desktop::Image& image);
  void PaintAll();

  Display* display_;
  X11Services& services_;
  desktop::Form* form_ = nullptr;
  Window window_ = None;
  bool own_ = false;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int width_ = 0, height_ = 0;
  int dpi_ = 96;        // the display's
  double fitDpi_ = 96;  // the panel's: lower in a window too small for it
  GC gc_ = nullptr;
  Atom wmProtocols_ = None, wmDelete_ = None, wmState_ = None, wmAbove_ = None;
  bool above_ = false;
  bool mapped_ = false;
  bool shown_ = false;
  bool loadStarted_ = false;
  bool paintDue_ = false;
  bool sendDue_ = false;  // requests wait in Xlib's buffer
  std::vector<TimerState> timers_;
  LampPixmaps lamps_;
};

}  // namespace desktop::x11
