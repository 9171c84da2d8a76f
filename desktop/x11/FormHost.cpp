#include "desktop/x11/FormHost.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

#include "desktop/Guard.h"
#include "desktop/TimerPhase.h"
#include "desktop/x11/PanelFit.h"
#include "desktop/x11/ResourceDpi.h"
#include "desktop/x11/WallClock.h"
#include "desktop/x11/X11Services.h"

namespace desktop::x11 {

namespace {

constexpr int kOwnWidth = 800;
constexpr int kOwnHeight = 450;

// Xlib reports errors through one process-wide handler.
X11Services* gServices = nullptr;
bool gProbing = false;
bool gProbeFailed = false;

int OnError(Display*, XErrorEvent* error) {
  if (gProbing) {
    gProbeFailed = true;
    return 0;
  }
  // Our window went away under us: the host has finished with it.
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (gone && gServices) gServices->Exit(0);
  return 0;
}

int OnConnectionLost(Display*) {
  if (gServices) gServices->Exit(0);
  return 0;
}

}  // namespace

FormHost::FormHost(Display* display, X11Services& services)
    : display_(display), services_(services) {
  gServices = &services;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
}

FormHost::~FormHost() {
  if (gc_) XFreeGC(display_, gc_);
  if (own_ && window_ != None) XDestroyWindow(display_, window_);
}

std::string FormHost::Open(const Options& options, const char* title) {
  dpi_ = DpiFromResources(XResourceManagerString(display_));
  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDelete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  wmState_ = XInternAtom(display_, "_NET_WM_STATE", False);
  wmAbove_ = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);

  if (options.target == Target::OwnWindow) {
    MakeOwnWindow(title);
  } else {
    const Window target = options.target == Target::Root ? DefaultRootWindow(display_)
                                                         : static_cast<Window>(options.window);
    std::string error = Probe(target);
    if (!error.empty()) return error;
  }
  XGCValues values;
  values.foreground = 0;
  values.graphics_exposures = False;  // no NoExpose event for every lamp copied
  gc_ = XCreateGC(display_, window_, GCForeground | GCGraphicsExposures, &values);
  if (own_) XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
  Refit();
  return "";
}

std::string FormHost::Probe(Window window) {
  XWindowAttributes attributes;
  gProbing = true;
  gProbeFailed = false;
  const Status got = window != None ? XGetWindowAttributes(display_, window, &attributes) : 0;
  // Size changes, and the end of the window, reach us from here on.
  if (got) XSelectInput(display_, window, ExposureMask | StructureNotifyMask);
  XSync(display_, False);
  gProbing = false;
  if (!got || gProbeFailed) {
    char text[64];
    std::snprintf(text, sizeof text, "no window 0x%lx on this display", window);
    return text;
  }
  window_ = window;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  width_ = attributes.width;
  height_ = attributes.height;
  mapped_ = attributes.map_state != IsUnmapped;
  return "";
}

void FormHost::MakeOwnWindow(const char* title) {
  const int screen = DefaultScreen(display_);
  XSetWindowAttributes attributes;
  attributes.background_pixel = BlackPixel(display_, screen);
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, kOwnWidth, kOwnHeight, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                          &attributes);
  own_ = true;
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  width_ = kOwnWidth;
  height_ = kOwnHeight;
  XStoreName(display_, window_, title);
  XClassHint hint;
  char name[] = "binaryledclock", windowClass[] = "BinaryLedClock";
  hint.res_name = name;
  hint.res_class = windowClass;
  XSetClassHint(display_, window_, &hint);
  XSetWMProtocols(display_, window_, &wmDelete_, 1);
}

void FormHost::Adopt(desktop::Form& form) {
  form_ = &form;
  form.Attach(this);
  Refit();
}

void FormHost::StartTimers() {
  const long long wall = WallClockMs();
  const Clock::time_point now = Clock::now();
  for (desktop::Control* control : form_->Controls()) {
    auto* timer = dynamic_cast<desktop::Timer*>(control);
    if (!timer || !timer->Enabled || timer->Interval <= 0) continue;
    const long long wait = desktop::MillisToNextTick(wall, timer->Interval);
    timers_.push_back({timer, now + std::chrono::milliseconds(wait)});
  }
}

void FormHost::RaiseLoad() {
  loadStarted_ = true;
  Guard([&] { form_->LoadHosted(); });
  HandlePendingEvents();
}

int FormHost::MillisToNextTimer() const {
  const Clock::time_point now = Clock::now();
  long long soonest = -1;
  for (const TimerState& state : timers_) {
    if (!state.timer->Enabled) continue;
    const long long wait = std::chrono::ceil<std::chrono::milliseconds>(state.due - now).count();
    const long long clamped = std::max(0LL, wait);
    if (soonest < 0 || clamped < soonest) soonest = clamped;
  }
  return static_cast<int>(soonest);
}

void FormHost::FireDueTimers() {
  for (TimerState& state : timers_) {
    const Clock::time_point now = Clock::now();
    if (!state.timer->Enabled || state.due > now) continue;
    // The wait runs on the steady clock, its length comes from the wall clock:
    // a clock set forwards or back moves only the tick after this one.
    const long long late =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - state.due).count();
    const long long wait = desktop::MillisToNextTick(WallClockMs(), state.timer->Interval, late);
    state.due = now + std::chrono::milliseconds(wait);
    if (state.timer->OnTimer) Guard([&] { state.timer->OnTimer(); });
  }
}

void FormHost::HandlePendingEvents() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    Dispatch(event);
  }
  Flush();
}

void FormHost::Flush() {
  if (paintDue_) PaintAll();
  // Xlib reads the connection on every flush: a tick that drew nothing makes none.
  if (!sendDue_) return;
  sendDue_ = false;
  XFlush(display_);
}

void FormHost::Dispatch(const XEvent& event) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.window == window_ && event.xexpose.count == 0) paintDue_ = true;
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == window_) {
        SizeChanged(event.xconfigure.width, event.xconfigure.height, false);
      }
      break;
    case MapNotify:
      if (event.xmap.window == window_) mapped_ = true;
      break;
    case UnmapNotify:
      if (event.xunmap.window == window_) mapped_ = false;
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) services_.Exit(0);
      break;
    case ClientMessage:
      if (own_ && event.xclient.message_type == wmProtocols_ &&
          static_cast<Atom>(event.xclient.data.l[0]) == wmDelete_) {
        services_.Exit(0);
      }
      break;
    default:
      break;
  }
}

void FormHost::SizeChanged(int width, int height, bool force) {
  if (!force && width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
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
  const int size = std::max(1, TwipsToPixels(kLampTwips, fitDpi_));
  Guard([&] { lamps_.Prepare(display_, window_, visual_, depth_, gc_, size); });
  sendDue_ = true;
}

double FormHost::ClientWidthTwips() const { return PixelsToTwips(width_, fitDpi_); }

double FormHost::ClientHeightTwips() const { return PixelsToTwips(height_, fitDpi_); }

void FormHost::KeepAbove(bool above) {
  // The host stacks its own window; the root has no place in a stack.
  if (!own_ || above == above_) return;
  above_ = above;
  sendDue_ = true;
  if (!mapped_) {
    // Read by the window manager when it maps the window.
    if (above) {
      XChangeProperty(display_, window_, wmState_, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&wmAbove_), 1);
    } else {
      XDeleteProperty(display_, window_, wmState_);
    }
    return;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = wmState_;
  event.xclient.format = 32;
  event.xclient.data.l[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = static_cast<long>(wmAbove_);
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void FormHost::Changed(desktop::Control& control, desktop::Property property) {
  if (&control == form_) {
    // The size is the host's, or the user's in a window of our own: the
    // window state asks for nothing here. Nor do other monitors: the daemon
    // gives each its own window and hack.
    if (property != desktop::Property::Visible) return;
    shown_ = form_->Visible();
    if (own_) shown_ ? XMapWindow(display_, window_) : XUnmapWindow(display_, window_);
    sendDue_ = true;
    if (shown_) SizeChanged(width_, height_, true);
    return;
  }
  if (dynamic_cast<desktop::Frame*>(&control)) {
    if (property == desktop::Property::Left || property == desktop::Property::Top) {
      paintDue_ = true;
    }
    return;
  }
  if (auto* image = dynamic_cast<desktop::Image*>(&control)) {
    // Only that lamp is drawn; a tag write changes nothing on screen.
    if (property == desktop::Property::Picture && !paintDue_) DrawImage(*image);
  }
}

}  // namespace desktop::x11
