#include "desktop/x11/SaverWindow.h"

#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "desktop/Guard.h"
#include "desktop/x11/KeyCodes.h"
#include "desktop/x11/Placement.h"
#include "desktop/x11/ServerSaver.h"

namespace desktop::x11 {

namespace {

// Every window of the saver follows the pointer; clicks only re-read it.
constexpr long kPointerEvents = PointerMotionMask | EnterWindowMask | ButtonPressMask;

// A 1x1 cursor with an empty mask: nothing of it is drawn.
Cursor BlankCursor(Display* display) {
  const Pixmap empty = XCreatePixmap(display, DefaultRootWindow(display), 1, 1, 1);
  GC gc = XCreateGC(display, empty, 0, nullptr);
  XSetForeground(display, gc, 0);
  XFillRectangle(display, empty, gc, 0, 0, 1, 1);
  XFreeGC(display, gc);
  XColor black{};
  const Cursor cursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);
  return cursor;
}

}  // namespace

SaverWindow::SaverWindow(Display* display, ProcessEnd& end) : OwnWindow(display, end) {
  fullScreen_ = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
}

SaverWindow::~SaverWindow() {
  covers_.reset();
  if (canvas_ != None) XDestroyWindow(display_, canvas_);
}

std::string SaverWindow::MakeWindow(const char* title) {
  const int screen = DefaultScreen(display_);
  blank_ = BlankCursor(display_);
  int errorBase = 0;
  if (XRRQueryExtension(display_, &randrEvent_, &errorBase)) {
    XRRSelectInput(display_, RootWindow(display_, screen),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  } else {
    randrEvent_ = -1;
  }
  SelectDeviceChanges();
  coverWindows_ = std::make_unique<X11Covers>(display_, blank_, kPointerEvents);
  covers_ = std::make_unique<desktop::MonitorCovers>(*coverWindows_);
  ClaimServerSaver(display_);

  const desktop::ScreenRect primary = PrimaryRect();
  XSetWindowAttributes attributes;
  attributes.background_pixel = BlackPixel(display_, screen);
  attributes.cursor = blank_;
  attributes.event_mask =
      ExposureMask | StructureNotifyMask | KeyPressMask | FocusChangeMask | kPointerEvents;
  width_ = primary.right - primary.left;
  height_ = primary.bottom - primary.top;
  window_ = XCreateWindow(display_, RootWindow(display_, screen), primary.left, primary.top,
                          static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWCursor | CWEventMask, &attributes);
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  fill_ = BlackPixel(display_, screen);
  NameWindow(title);

  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMHints(display_, window_, &wmHints);
  // No border or title, also from a window manager that knows no full screen.
  const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  const long motifHints[5] = {2, 0, 0, 0, 0};  // decorations: none
  XChangeProperty(display_, window_, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motifHints), 5);
  PlaceOn(primary);
  WriteWindowState();
  return "";
}

void SaverWindow::SelectDeviceChanges() {
  // XWayland adds its pointer device only once the compositor's seat has a
  // pointer (mutter's remote-desktop pointer: at its first click) and then
  // moves X's pointer from its own guess to the compositor's cursor.
  int event = 0, error = 0, major = 2, minor = 0;
  if (!XQueryExtension(display_, "XInputExtension", &inputOpcode_, &event, &error) ||
      XIQueryVersion(display_, &major, &minor) != Success) {
    inputOpcode_ = -1;
    return;
  }
  unsigned char bits[XIMaskLen(XI_HierarchyChanged)] = {};
  XISetMask(bits, XI_HierarchyChanged);
  XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
}

void SaverWindow::DevicesChanged(const XGenericEventCookie& event) {
  XGenericEventCookie cookie = event;
  if (!XGetEventData(display_, &cookie)) return;
  const auto* changes = static_cast<const XIHierarchyEvent*>(cookie.data);
  bool moves = false;
  for (int i = 0; i < changes->num_info; ++i) {
    moves = moves || MovesThePointer(changes->info[i].use, changes->info[i].flags);
  }
  XFreeEventData(display_, &cookie);
  // The server's jump to the new pointer's place follows: no move of the user's.
  if (moves) pointer_.Resettle(Clock::now() + PointerTrack::kSettle);
}

desktop::ScreenRect SaverWindow::PrimaryRect() {
  std::vector<desktop::Monitor> monitors;
  try {
    monitors = coverWindows_->ListMonitors();
  } catch (const desktop::PlatformError&) {
  }
  const int screen = DefaultScreen(display_);
  return PrimaryOf(monitors,
                   {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
}

void SaverWindow::PlaceOn(const desktop::ScreenRect& rect) {
  // A window manager that places new windows on the pointer's monitor keeps
  // a position the user (or program) gave; full screen then goes there too.
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = USPosition | PPosition | USSize | PSize;
  hints->x = rect.left;
  hints->y = rect.top;
  hints->width = rect.right - rect.left;
  hints->height = rect.bottom - rect.top;
  XSetWMNormalHints(display_, window_, hints);
  XFree(hints);
  sendDue_ = true;
}

void SaverWindow::KeepAbove(bool above) {
  if (coversLaid_ && !covers_->covers().empty()) {
    coverWindows_->ForgetStack();
    covers_->Follow(WindowHandle(), above ? desktop::kTopmost : 0);
    sendDue_ = true;
  }
  SetAbove(above);
}

void SaverWindow::ShowWindow(bool shown) {
  // Other monitors are covered only in the saver's own run: under the daemon
  // each has its own window and hack.
  if (shown && form_->CoverOtherMonitors && !coversLaid_) {
    coversLaid_ = true;
    covers_->Lay();
  }
  OwnWindow::ShowWindow(shown);
}

void SaverWindow::Mapped() {
  // Some window managers honour the state only when asked after the map.
  SendWindowState(true, fullScreen_, above_ ? wmAbove_ : None);
  if (focus_.Wanted()) FocusNow();
  CheckTakenInSoon();
}

void SaverWindow::TakeFocus() {
  focus_.Want(Clock::now());
  if (mapped_ && !focus_.Taken()) FocusNow();
}

void SaverWindow::FocusNow() {
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  sendDue_ = true;
  const Clock::time_point settled = Clock::now() + PointerTrack::kSettle;
  if (!focus_.Took(settled)) return;
  // The one round trip for the pointer: its first position, now that the
  // window is mapped under it.
  Window root = None, child = None;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &mask);
  pointer_.Start(rootX, rootY, settled);
}

Handle SaverWindow::ActiveWindow() const {
  // A flip of the focus while the window is being shown is taken back, not
  // counted (FocusOut below).
  return focus_.Held(Clock::now()) ? WindowHandle() : 0;
}

void SaverWindow::CursorPos(int& x, int& y) {
  if (!pointer_.Started()) {
    Window root = None, child = None;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &winX, &winY, &mask)) {
      throw desktop::PlatformError("the pointer is on another screen");
    }
    pointer_.Start(rootX, rootY, Clock::now());
  }
  pointer_.Read(x, y);
}

void SaverWindow::Event(const XEvent& event) {
  switch (event.type) {
    case KeyPress:
      if (event.xkey.window == window_) Key(event.xkey);
      break;
    case FocusIn:
    case FocusOut:
      // A grab's focus events say nothing of where the focus stays.
      if (event.xfocus.window != window_ || event.xfocus.mode == NotifyGrab ||
          event.xfocus.mode == NotifyUngrab || event.xfocus.detail == NotifyPointer) {
        break;
      }
      if (focus_.Changed(event.type == FocusIn, Clock::now())) RefocusSoon();
      break;
    case MotionNotify:
      pointer_.Moved(event.xmotion.x_root, event.xmotion.y_root, Clock::now(), event.xmotion.time,
                     PressQueuedNext());
      break;
    case EnterNotify:
      pointer_.Moved(event.xcrossing.x_root, event.xcrossing.y_root, Clock::now(),
                     event.xcrossing.time, PressQueuedNext());
      break;
    case ButtonPress:
      pointer_.Clicked(event.xbutton.x_root, event.xbutton.y_root, event.xbutton.time);
      break;
    case GenericEvent:
      if (event.xcookie.extension == inputOpcode_ && event.xcookie.evtype == XI_HierarchyChanged) {
        DevicesChanged(event.xcookie);
      }
      break;
    default:
      if (randrEvent_ >= 0 && (event.type == randrEvent_ + RRScreenChangeNotify ||
                               event.type == randrEvent_ + RRNotify)) {
        XEvent copy = event;
        LayoutChanged(copy);
      } else {
        OwnWindow::Event(event);
      }
      break;
  }
}

bool SaverWindow::PressQueuedNext() {
  // Only what was read already: XPeekEvent waits for nothing then.
  if (QLength(display_) == 0) return false;
  XEvent next;
  XPeekEvent(display_, &next);
  return next.type == ButtonPress;
}

void SaverWindow::Key(const XKeyEvent& key) {
  if (!form_ || !form_->KeyPreview) return;
  XKeyEvent copy = key;
  std::int16_t keyCode = VirtualKey(XLookupKeysym(&copy, 0));
  const std::int16_t shift = ShiftState(key.state);
  Guard([&] { form_->KeyDown(keyCode, shift); });
}

void SaverWindow::LayoutChanged(XEvent& event) {
  XRRUpdateConfiguration(&event);
  // The server moves a pointer that the new layout leaves off every monitor.
  pointer_.Resettle(Clock::now() + PointerTrack::kSettle);
  // The covers follow the monitors; the window follows the primary.
  if (coversLaid_) covers_->Lay();
  const desktop::ScreenRect primary = PrimaryRect();
  const auto width = static_cast<unsigned>(std::max(1, primary.right - primary.left));
  const auto height = static_cast<unsigned>(std::max(1, primary.bottom - primary.top));
  PlaceOn(primary);
  XMoveResizeWindow(display_, window_, primary.left, primary.top, width, height);
  if (canvas_ != None) {
    XMoveResizeWindow(display_, canvas_, primary.left, primary.top, width, height);
    XRaiseWindow(display_, canvas_);
    SizeChanged(static_cast<int>(width), static_cast<int>(height), false);
  }
  sendDue_ = true;
}

void SaverWindow::Configured(int width, int height) {
  // The size is the canvas's, made or to be made.
  if (canvas_ != None || canvasDue_) return;
  // Where the window is on the screen: inside a frame, the event says
  // nothing of it. A window configured is a rare event; one round trip.
  int left = 0, top = 0;
  Window child = None;
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &left, &top, &child);
  const desktop::ScreenRect primary = PrimaryRect();
  if (Misses({left, top, left + width, top + height}, primary)) {
    // Some window managers place a new window on the focused monitor,
    // whatever it asks for (sway). The panel then goes on the primary in a
    // window of its own, and the form's window stays for the keyboard,
    // hidden by the cover of the monitor it went to.
    MakeCanvasSoon();
    return;
  }
  SizeChanged(width, height, false);
}

void SaverWindow::MakeCanvas(const desktop::ScreenRect& primary) {
  const int screen = DefaultScreen(display_);
  XSetWindowAttributes attributes;
  attributes.background_pixel = BlackPixel(display_, screen);
  attributes.override_redirect = True;
  attributes.cursor = blank_;
  attributes.event_mask = ExposureMask | kPointerEvents;
  const int width = std::max(1, primary.right - primary.left);
  const int height = std::max(1, primary.bottom - primary.top);
  canvas_ = XCreateWindow(display_, RootWindow(display_, screen), primary.left, primary.top,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
  XMapRaised(display_, canvas_);
  RetakeFullScreenSoon();
  // Above the form's window wherever it went.
  for (const Handle cover : covers_->covers()) {
    coverWindows_->StackCover(cover, desktop::kTopmost);
  }
  sendDue_ = true;
  SizeChanged(width, height, true);
}

}  // namespace desktop::x11
