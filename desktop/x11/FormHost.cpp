#include "desktop/x11/FormHost.h"

#include <algorithm>
#include <utility>

#include "desktop/Guard.h"
#include "desktop/TimerPhase.h"
#include "desktop/x11/PanelFit.h"
#include "desktop/x11/ProcessEnd.h"
#include "desktop/x11/ResourceDpi.h"
#include "desktop/x11/WallClock.h"
#include "desktop/x11/XErrors.h"

namespace desktop::x11 {

FormHost::~FormHost() {
  if (gc_) XFreeGC(display_, gc_);
}

std::string FormHost::Open(const char* title) {
  dpi_ = DpiFromResources(XResourceManagerString(display_));
  const std::string error = MakeWindow(title);
  if (!error.empty()) return error;
  XGCValues values;
  // Read once here, so a run that wants a ground other than pixel 0 sets fill_ in its MakeWindow.
  values.foreground = fill_;
  values.graphics_exposures = False;  // no NoExpose event for every lamp copied
  gc_ = XCreateGC(display_, window_, GCForeground | GCGraphicsExposures, &values);
  EndWithWindow(window_);
  // No form is adopted yet, so this fit sees a panel of size 0; Adopt fits again with the real
  // frames.
  Refit();
  return "";
}

void FormHost::Adopt(desktop::Form& form) {
  form_ = &form;
  form.Attach(this);
  // The form's controls are its design: none comes or goes after it is made.
  images_.clear();
  for (desktop::Control* control : form.Controls()) {
    if (auto* image = dynamic_cast<desktop::Image*>(control)) images_.push_back({image, {0, 0}});
  }
  Refit();
}

void FormHost::StartTimers() {
  const long long wall = WallClockMs();
  const Clock::time_point now = Clock::now();
  for (desktop::Control* control : form_->Controls()) {
    auto* timer = dynamic_cast<desktop::Timer*>(control);
    // Only timers running at this moment enter the list, and a second call would enter them twice.
    // One disabled later stays listed and is passed over until it is enabled again.
    if (!timer || !timer->Enabled || timer->Interval <= 0) continue;
    const long long wait = desktop::MillisToNextTick(wall, timer->Interval);
    timers_.push_back({timer, now + std::chrono::milliseconds(wait)});
  }
}

void FormHost::RaiseLoad() {
  // Set before Load runs, so that a form shown from within Load already gets its Resize.
  loadStarted_ = true;
  Guard([&] { Load(); });
  HandlePendingEvents();
}

void FormHost::Later(Clock::time_point due, std::function<void()> work) {
  waiting_.push_back({due, std::move(work)});
}

int FormHost::MillisToNextTimer() const {
  const Clock::time_point now = Clock::now();
  long long soonest = -1;
  const auto consider = [&](Clock::time_point due) {
    // Rounded up, so that the loop does not wake just before the due time and spin: 0.4 ms left
    // gives 1, and a time already past gives 0 by the clamp.
    const long long wait = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
    const long long clamped = std::max(0LL, wait);
    if (soonest < 0 || clamped < soonest) soonest = clamped;
  };
  for (const TimerState& state : timers_) {
    if (state.timer->Enabled) consider(state.due);
  }
  for (const Waiting& waiting : waiting_) consider(waiting.due);
  return static_cast<int>(soonest);
}

void FormHost::FireDueTimers() {
  // Taken out before any runs: a work may ask for another.
  std::vector<Waiting> due;
  Clock::time_point now = Clock::now();
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    due.push_back(std::move(*it));
    it = waiting_.erase(it);
  }
  if (!due.empty()) {
    for (Waiting& waiting : due) waiting.work();
    now = Clock::now();
  }
  // The clock is read again only after a handler ran: a wake fires its due
  // timers with one reading.
  for (TimerState& state : timers_) {
    if (!state.timer->Enabled || state.due > now) continue;
    // The wait runs on the steady clock, its length comes from the wall clock:
    // a clock set forwards or back moves only the tick after this one.
    const long long late =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - state.due).count();
    const long long wait = desktop::MillisToNextTick(WallClockMs(), state.timer->Interval, late);
    state.due = now + std::chrono::milliseconds(wait);
    if (state.timer->OnTimer) Guard([&] { state.timer->OnTimer(); });
    now = Clock::now();
  }
}

void FormHost::HandlePendingEvents() {
  // The queue is emptied before anything is painted, so a burst of Expose and size events costs
  // one paint.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    Dispatch(event);
  }
  Flush();
}

void FormHost::Flush() {
  // The full paint goes first: it draws the lamps as well and clears lampsDue_, which saves
  // drawing them twice.
  if (paintDue_) PaintAll();
  if (lampsDue_) DrawLamps();
  // Xlib reads the connection on every flush: a tick that drew nothing makes none.
  if (!sendDue_) return;
  sendDue_ = false;
  XFlush(display_);
}

void FormHost::Dispatch(const XEvent& event) {
  switch (event.type) {
    case Expose:
      // count tells how many Expose events of the same series follow; only the last one, with 0,
      // asks for the paint.
      if (event.xexpose.window == Canvas() && event.xexpose.count == 0) paintDue_ = true;
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == window_) {
        Configured(event.xconfigure.width, event.xconfigure.height);
      }
      break;
    case MapNotify:
      if (event.xmap.window != window_) break;
      mapped_ = true;
      Mapped();
      break;
    case UnmapNotify:
      if (event.xunmap.window == window_) mapped_ = false;
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) end_.Exit(0);
      break;
    default:
      Event(event);
      break;
  }
}

void FormHost::SizeChanged(int width, int height, bool force) {
  if (!force && width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The fit must precede Resize, because the client size the form reads is converted with fitDpi_.
  Refit();
  if (loadStarted_ && shown_) Guard([&] { form_->Resize(); });
  paintDue_ = true;
}

void FormHost::Refit() {
  double panelWidth = 0, panelHeight = 0;
  if (form_) {
    for (desktop::Control* control : form_->Controls()) {
      if (auto* frame = dynamic_cast<desktop::Frame*>(control)) {
        panelWidth = std::max(panelWidth, frame->Width);
        panelHeight = std::max(panelHeight, frame->Height);
      }
    }
  }
  fitDpi_ = FitDpi(dpi_, panelWidth, panelHeight, width_, height_);
  placesDue_ = true;
  const int size = std::max(1, TwipsToPixels(kLampTwips, fitDpi_));
  Guard([&] { lamps_.Prepare(display_, window_, visual_, depth_, gc_, size); });
  sendDue_ = true;
}

double FormHost::ClientWidthTwips() const { return PixelsToTwips(width_, fitDpi_); }

double FormHost::ClientHeightTwips() const { return PixelsToTwips(height_, fitDpi_); }

void FormHost::Changed(desktop::Control& control, desktop::Property property) {
  // Told apart by the property first: the refresh writes a tag and a picture
  // for every lamp that changes, and only a picture is seen.
  switch (property) {
    case desktop::Property::Tag:  // changes nothing on screen
    case desktop::Property::WindowState:
      // The size is the host's, the user's in a window of our own, or the
      // primary monitor's in the saver's own run: the window state asks for
      // nothing here.
      return;
    case desktop::Property::Visible:
      if (&control != form_) return;
      shown_ = form_->Visible();
      ShowWindow(shown_);
      sendDue_ = true;
      if (shown_) SizeChanged(width_, height_, true);
      return;
    case desktop::Property::Left:
    case desktop::Property::Top:
      if (dynamic_cast<desktop::Frame*>(&control)) {
        placesDue_ = true;
        paintDue_ = true;
      }
      return;
    case desktop::Property::Picture:
      // A full paint to come draws this lamp too.
      if (paintDue_) return;
      if (auto* image = dynamic_cast<desktop::Image*>(&control)) PictureChanged(*image);
      return;
  }
}

}  // namespace desktop::x11
