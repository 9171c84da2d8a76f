// A wlroots compositor (sway, labwc) shows an X window only once its window
// manager has paired the window with the surface Xwayland made for it, and
// then only at a picture Xwayland commits after that pairing. Xwayland commits
// the first picture at once and no other until the compositor answers its
// frame callback, which it never does for a surface it has not shown: a
// window paired late is never shown. That happens two ways:
// - sway 1.10 (wlroots 0.18) now and then takes in the first picture before
//   the pairing (4 in 100 override-redirect windows made as sway placed a
//   managed one, none when made 30 ms later; a managed window now and then);
// - wlroots 0.20 (sway 1.12, labwc 0.20) more often, and besides its window
//   manager reads X events into its queue while it waits for a reply on
//   behalf of another window (a cover's pairing) and looks at that queue
//   again only when more comes in: the window's map and pairing then wait
//   for the next X event of any client, for good under a still saver.
// An unmap and a map show it. So the canvas is made a little after the
// placement, and a form's window is mapped anew when the window manager keeps
// refusing it the focus, or when it keeps a list of the windows it manages
// and has not listed ours soon after the map.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <vector>

#include "desktop/x11/SaverWindow.h"
#include "desktop/x11/XErrors.h"

namespace desktop::x11 {

namespace {

// A focus lost in the first moments is taken back no sooner than this. At
// once, it fought sway 1.10's window manager, which gives the focus back to
// the window sway has focused (none yet): thousands of focus events in the
// first 0.3 s kept XWayland from showing the window at all.
constexpr std::chrono::milliseconds kRefocusAfter{50};
// A window manager lists a window it shows within a few milliseconds of the
// map on an idle machine (wlroots: once the compositor shows its surface).
constexpr std::chrono::milliseconds kTakenInWithin{250};
// The canvas waits this long after the placement of the form's window.
constexpr std::chrono::milliseconds kCanvasAfter{50};
// New maps of a window not shown, at most.
constexpr int kRemaps = 3;

// The window property's values of 32 bits (atoms, windows); empty without it.
std::vector<unsigned long> Property32(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

bool Holds(const std::vector<unsigned long>& values, unsigned long value) {
  for (const unsigned long v : values) {
    if (v == value) return true;
  }
  return false;
}

}  // namespace

void SaverWindow::RefocusSoon() {
  if (refocusDue_) return;
  refocusDue_ = true;
  Later(Clock::now() + kRefocusAfter, [this] { Refocus(); });
}

void SaverWindow::Refocus() {
  refocusDue_ = false;
  if (focus_.Focused()) return;  // the window manager gave it back meanwhile
  if (!refocused_ || remaps_ >= kRemaps) {
    refocused_ = true;
    FocusNow();
    return;
  }
  // Refused again: the window manager may not know the window at all.
  MapAnew();
}

void SaverWindow::CheckTakenInSoon() {
  const int map = ++maps_;
  Later(Clock::now() + kTakenInWithin, [this, map] { CheckTakenIn(map); });
}

void SaverWindow::CheckTakenIn(int map) {
  // Only the latest map's, while it lasts.
  if (map != maps_ || !mapped_ || remaps_ >= kRemaps) return;
  if (LeftOutByTheWindowManager()) MapAnew();
}

bool SaverWindow::LeftOutByTheWindowManager() {
  // A window manager runs when the window that the root names for it names
  // itself; what a manager that ended left on the root says nothing.
  const Window root = DefaultRootWindow(display_);
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  const std::vector<unsigned long> manager = Property32(display_, root, check, XA_WINDOW);
  if (manager.size() != 1) return false;
  bool names = false;
  const bool there = WithoutErrors(
      display_, [&] { names = Property32(display_, manager[0], check, XA_WINDOW) == manager; });
  if (!there || !names) return false;
  const Atom clientList = XInternAtom(display_, "_NET_CLIENT_LIST", False);
  const Atom supported = XInternAtom(display_, "_NET_SUPPORTED", False);
  if (!Holds(Property32(display_, root, supported, XA_ATOM), clientList)) return false;
  return !Holds(Property32(display_, root, clientList, XA_WINDOW), window_);
}

void SaverWindow::MapAnew() {
  ++remaps_;
  refocused_ = false;
  XUnmapWindow(display_, window_);
  XMapRaised(display_, window_);  // the map takes the focus again
  const Clock::time_point settled = Clock::now() + PointerTrack::kSettle;
  focus_.SettleUntil(settled);
  pointer_.Resettle(settled);
  sendDue_ = true;
}

void SaverWindow::MakeCanvasSoon() {
  canvasDue_ = true;
  Later(Clock::now() + kCanvasAfter, [this] {
    canvasDue_ = false;
    MakeCanvas(PrimaryRect());
  });
}

}  // namespace desktop::x11
