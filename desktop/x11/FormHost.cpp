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
Window gWindow = None;  // the form's
bool gProbing = false;
bool gProbeFailed = false;

int OnError(Display*, XErrorEvent* error) {
  if (gProbing) {
    gProbeFailed = true;
    return 0;
  }
  // Our window went away under us: the host has finished with it. Another
  // client's window that went while we looked at it is no reason to end.
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  const bool ours = gWindow == None || error->resourceid == gWindow;
  if (gone && ours && gServices) gServices->Exit(0);
  return 0;
}

int OnConnectionLost(Display*) {
  if (gServices) gServices->Exit(0);
  return 0;
}

}  // namespace

FormHost::FormHost(Display* display, X11Services& services, Mode mode)
    : display_(display), services_(services), mode_(mode) {
  gServices = &services;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
}

FormHost::~FormHost() {
  covers_.reset();
  if (canvas_ != None) XDestroyWindow(display_, canvas_);
  if (gc_) XFreeGC(display_, gc_);
  if (own_ && window_ != None) XDestroyWindow(display_, window_);
}

std::string FormHost::Open(const Options& options, const char* title) {
  dpi_ = DpiFromResources(XResourceManagerString(display_));
  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDelete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  wmState_ = XInternAtom(display_, "_NET_WM_STATE", False);
  wmAbove_ = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
  wmFullScreen_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);

  if (SaverRun()) {
    MakeSaverWindow(title);
  } else if (options.mode == Mode::OwnWindow) {
    MakeOwnWindow(title);
  } else {
    const Window target =
        options.root ? DefaultRootWindow(display_) : static_cast<Window>(options.window);
    std::string error = Probe(target);
    if (!error.empty()) return error;
  }
  XGCValues values;
  values.foreground = 0;
  values.graphics_exposures = False;  // no NoExpose event for every lamp copied
  gc_ = XCreateGC(display_, window_, GCForeground | GCGraphicsExposures, &values);
  if (own_) XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
  gWindow = window_;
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
  NameOwnWindow(title);
}

void FormHost::NameOwnWindow(const char* title) {
  XStoreName(display_, window_, title);
  XClassHint hint;
  char name[] = "binaryledclock", windowClass[] = "BinaryLedClock";
  hint.res_name = name;
  hint.res_class = windowClass;
  XSetClassHint(display_, window_, &hint);
  // The window manager's close button ends the program rather than the connection.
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
  if (SaverRun()) {
    Guard([&] { form_->Load(); });
  } else {
    Guard([&] { form_->LoadHosted(); });
  }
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
  RestateIfDue();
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
      if (event.xexpose.window == Canvas() && event.xexpose.count == 0) paintDue_ = true;
      break;
    case ConfigureNotify:
      if (event.xconfigure.window != window_) break;
      if (SaverRun()) {
        Placed(event.xconfigure.width, event.xconfigure.height);
      } else {
        SizeChanged(event.xconfigure.width, event.xconfigure.height, false);
      }
      break;
    case MapNotify:
      if (event.xmap.window != window_) break;
      mapped_ = true;
      if (SaverRun()) {
        // Some window managers honour the state only when asked after the map.
        SendWindowState(true, wmFullScreen_, above_ ? wmAbove_ : None);
        if (focus_.Wanted()) FocusNow();
      }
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
      if (SaverRun()) SaverEvent(event);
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
  if (!own_) return;
  if (covers_ && coversLaid_ && !covers_->covers().empty()) {
    coverWindows_->ForgetStack();
    covers_->Follow(WindowHandle(), above ? desktop::kTopmost : 0);
    sendDue_ = true;
  }
  if (above == above_) return;
  above_ = above;
  sendDue_ = true;
  if (!mapped_) {
    WriteWindowState();  // read by the window manager when it maps the window
    return;
  }
  SendWindowState(above, wmAbove_, None);
}

void FormHost::WriteWindowState() {
  Atom states[2];
  int count = 0;
  if (SaverRun()) states[count++] = wmFullScreen_;
  if (above_) states[count++] = wmAbove_;
  if (count == 0) {
    XDeleteProperty(display_, window_, wmState_);
    return;
  }
  XChangeProperty(display_, window_, wmState_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), count);
}

void FormHost::SendWindowState(bool add, Atom first, Atom second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = wmState_;
  event.xclient.format = 32;
  event.xclient.data.l[0] = add ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = static_cast<long>(first);
  event.xclient.data.l[2] = static_cast<long>(second);
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  sendDue_ = true;
}

void FormHost::Changed(desktop::Control& control, desktop::Property property) {
  if (&control == form_) {
    // The size is the host's, the user's in a window of our own, or the
    // primary monitor's in the saver's own run: the window state asks for
    // nothing here. Other monitors are covered only in the saver's own run:
    // under the daemon each has its own window and hack.
    if (property != desktop::Property::Visible) return;
    shown_ = form_->Visible();
    // The covers first, so the form's window is mapped above them.
    if (shown_ && covers_ && form_->CoverOtherMonitors && !coversLaid_) {
      coversLaid_ = true;
      covers_->Lay();
    }
    if (own_) shown_ ? XMapRaised(display_, window_) : XUnmapWindow(display_, window_);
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
    // A tag write changes nothing on screen. In a window of our own only the
    // lamp that changed is drawn. A host paints its window when it likes and
    // tells us nothing (MATE's screen saver puts its background there after
    // starting the hack), so there a change draws every lamp again, once per
    // flush.
    if (property != desktop::Property::Picture || paintDue_) return;
    if (own_) {
      DrawImage(*image);
    } else {
      lampsDue_ = true;
    }
  }
}

}  // namespace desktop::x11
