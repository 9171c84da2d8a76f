#pragma once
// The form in an X window, whichever the run: the window's size and the
// panel's fit to it, the timers on the event loop, the events every run
// handles, and the painting of the lamps (FormPaint.cpp). One type per run
// says where the window comes from and what else it does: HostWindow,
// OwnWindow, SaverWindow.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "desktop/Controls.h"
#include "desktop/x11/LampPixmaps.h"
#include "desktop/x11/WallClock.h"
#include "desktop/x11/WindowCalls.h"

namespace desktop::x11 {

class ProcessEnd;

class FormHost : public desktop::FormPeer, public FormWindow {
 public:
  FormHost(Display* display, ProcessEnd& end) : display_(display), end_(end) {}
  ~FormHost() override;
  FormHost(const FormHost&) = delete;
  FormHost& operator=(const FormHost&) = delete;

  // Takes or makes the run's window; the error in a line, or "".
  std::string Open(const char* title);
  void Adopt(desktop::Form& form);
  void StartTimers();
  // Raises the run's Load, then handles the events there are.
  void RaiseLoad();

  // The event loop's parts.
  int ConnectionFd() const { return ConnectionNumber(display_); }
  // Milliseconds until the next timer or wait of the run is due; -1 with none.
  int MillisToNextTimer() const;
  void FireDueTimers();
  // Events that Xlib read already and holds; poll does not see them. The
  // macro, not XQLength: a wake with nothing to draw calls nothing in libX11.
  bool EventsQueued() const { return QLength(display_) > 0; }
  // Paints what is due and sends what was drawn.
  void Flush();

  // FormWindow (KeepAbove is the run's)
  Handle WindowHandle() const override { return static_cast<Handle>(window_); }
  void HandlePendingEvents() override;

  // FormPeer
  double ClientWidthTwips() const override;
  double ClientHeightTwips() const override;
  void Setting(desktop::Control&, desktop::Property) override {}
  void Changed(desktop::Control& control, desktop::Property property) override;

 protected:
  using Clock = SteadyClock;

  // Sets window_, visual_, depth_, width_ and height_, and mapped_ for a
  // window mapped already; the error in a line, or "".
  virtual std::string MakeWindow(const char* title) = 0;
  // LoadHosted: the host or the user ends the program, not the form.
  virtual void Load() { form_->LoadHosted(); }
  // The window's size from ConfigureNotify.
  virtual void Configured(int width, int height) { SizeChanged(width, height, false); }
  virtual void Mapped() {}
  // The form shown or hidden; before its panel is painted.
  virtual void ShowWindow(bool) {}
  // A lamp's picture changed while nothing else waits to be painted.
  virtual void PictureChanged(const desktop::Image& image) = 0;
  // An event that none of every run's handling took.
  virtual void Event(const XEvent&) {}
  // Where the lamps are drawn.
  virtual Window Canvas() const { return window_; }

  // Runs work once when it is due, on the loop's turn, as a timer would.
  void Later(Clock::time_point due, std::function<void()> work);
  void SizeChanged(int width, int height, bool force);
  void DrawImage(const desktop::Image& image);
  // Every lamp again at the next flush.
  void DrawLampsAtFlush() { lampsDue_ = true; }

  Display* const display_;
  ProcessEnd& end_;
  desktop::Form* form_ = nullptr;
  Window window_ = None;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int width_ = 0, height_ = 0;
  unsigned long fill_ = 0;  // the pixel the panel's ground is painted with
  bool mapped_ = false;
  bool sendDue_ = false;  // requests wait in Xlib's buffer

 private:
  struct TimerState {
    desktop::Timer* timer;
    Clock::time_point due;
  };
  struct Waiting {
    Clock::time_point due;
    std::function<void()> work;
  };

  void Dispatch(const XEvent& event);
  // The DPI the panel is laid out at, and the lamp pixmaps for it.
  void Refit();

  // Layout and painting (FormPaint.cpp).
  struct Place {
    int x, y;
  };
  // An image of the form and where it stands in the window, worked out
  // again only when the panel moves or the fit changes.
  struct Lamp {
    const desktop::Image* image;
    Place place;
  };
  Place ImagePlace(const desktop::Image& image) const;
  Pixmap ShownPixmap(const desktop::Image& image) const;
  void DrawImageAt(const desktop::Image& image, Place place);
  void PlaceLamps();
  void PaintAll();
  void DrawLamps();

  int dpi_ = 96;        // the display's
  double fitDpi_ = 96;  // the panel's: lower in a window too small for it
  GC gc_ = nullptr;
  bool shown_ = false;
  bool loadStarted_ = false;
  bool paintDue_ = false;
  bool lampsDue_ = false;     // every lamp again: the host may have painted over them
  bool placesDue_ = true;     // images_' places are to be worked out again
  std::vector<Lamp> images_;  // the form's images, in its order
  std::vector<TimerState> timers_;
  std::vector<Waiting> waiting_;
  LampPixmaps lamps_;
};

}  // namespace desktop::x11
