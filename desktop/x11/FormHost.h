#pragma once
// Hosts one form in an X window: the host's window (or the root, or one of
// our own), timers on the event loop, sizes and the painting of the lamps.
// In the saver's own run the window is full screen on the primary monitor,
// the other monitors are covered, and keys, focus and pointer reach the form.
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Controls.h"
#include "desktop/MonitorCovers.h"
#include "desktop/x11/FocusTrack.h"
#include "desktop/x11/LampPixmaps.h"
#include "desktop/x11/Options.h"
#include "desktop/x11/PointerTrack.h"
#include "desktop/x11/X11Covers.h"

namespace desktop::x11 {

class X11Services;

class FormHost final : public desktop::FormPeer {
 public:
  FormHost(Display* display, X11Services& services, Mode mode);
  ~FormHost() override;
  FormHost(const FormHost&) = delete;
  FormHost& operator=(const FormHost&) = delete;

  // Takes the window the options name, or makes one; the error in a line, or "".
  std::string Open(const Options& options, const char* title);
  void Adopt(desktop::Form& form);
  void StartTimers();
  // Raises LoadHosted when the daemon ends the program, Load in the saver's
  // own run.
  void RaiseLoad();
  bool SaverRun() const { return mode_ == Mode::Saver; }

  // The saver's own run: the focus, asked for (taken once the window is
  // mapped), and answered from FocusIn and FocusOut; the pointer's position.
  void TakeFocus();
  Handle ActiveWindow() const;
  void CursorPos(int& x, int& y);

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
  // The title, the class and the close protocol of a window of our own.
  void NameOwnWindow(const char* title);

  // The saver's own run (FormSaver.cpp).
  void MakeSaverWindow(const char* title);
  desktop::ScreenRect PrimaryRect();
  void PlaceOn(const desktop::ScreenRect& rect);
  void WriteWindowState();
  void SendWindowState(bool add, Atom first, Atom second);
  void FocusNow();
  void SaverEvent(const XEvent& event);
  void Key(const XKeyEvent& key);
  void LayoutChanged(XEvent& event);
  void Placed(int width, int height);
  void MakeCanvas(const desktop::ScreenRect& primary);
  // The full screen asked for again soon after the canvas is shown
  // (CanvasEntry.cpp).
  void RestateLater();
  void RestateIfDue();
  // Where the lamps are drawn: the form's window, or the saver's canvas.
  Window Canvas() const { return canvas_ != None ? canvas_ : window_; }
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
  void DrawLamps();

  Display* display_;
  X11Services& services_;
  Mode mode_;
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
  Atom wmFullScreen_ = None;
  bool above_ = false;
  bool mapped_ = false;
  bool shown_ = false;
  bool loadStarted_ = false;
  bool paintDue_ = false;
  bool lampsDue_ = false;  // every lamp again: the host may have painted over them
  bool sendDue_ = false;   // requests wait in Xlib's buffer
  std::vector<TimerState> timers_;
  LampPixmaps lamps_;

  // The saver's own run.
  Cursor blank_ = None;
  int randrEvent_ = -1;  // RandR's first event code, -1 without it
  std::unique_ptr<X11Covers> coverWindows_;
  std::unique_ptr<desktop::MonitorCovers> covers_;
  bool coversLaid_ = false;
  // Over the primary when the window manager put the window elsewhere.
  Window canvas_ = None;
  Clock::time_point restateAt_{};  // when to ask for the full screen again
  FocusTrack focus_;
  PointerTrack pointer_;
};

}  // namespace desktop::x11
