// Where the saver's panel is drawn. A window manager puts the full-screen
// window on the primary monitor; a compositor may put it on the output it has
// in focus instead, whatever position was asked for (sway does). Then the
// panel goes on a black window of our own over the primary, which nothing
// places, and the form's window, covered on its monitor like every other
// monitor, keeps only the focus and the keys.
#include <algorithm>

#include "desktop/x11/FormHost.h"

namespace desktop::x11 {

namespace {

// Long enough for sway to have mapped the stage, well inside the first
// moments in which the saver counts no move.
constexpr std::chrono::milliseconds kRestateAfter{100};
constexpr std::chrono::milliseconds kEntrySettle{150};

}  // namespace

void FormHost::Placed(const XConfigureEvent& event) {
  const desktop::ScreenRect primary = PrimaryRect();
  // A window manager's frame makes the event's position relative to it.
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  if (desktop::ScreenRect{x, y, x + event.width, y + event.height} == primary) {
    if (staged_) {
      XUnmapWindow(display_, stage_);
      staged_ = false;
      paintDue_ = true;
    }
    SizeChanged(event.width, event.height, false);
    return;
  }
  const auto width = static_cast<unsigned>(std::max(1, primary.right - primary.left));
  const auto height = static_cast<unsigned>(std::max(1, primary.bottom - primary.top));
  if (stage_ == None) {
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes;
    attributes.background_pixel = BlackPixel(display_, screen);
    attributes.override_redirect = True;
    attributes.cursor = blank_;
    // The pointer is followed here as on the saver's other windows.
    attributes.event_mask = ExposureMask | PointerMotionMask | EnterWindowMask | ButtonPressMask;
    stage_ = XCreateWindow(display_, RootWindow(display_, screen), primary.left, primary.top, width,
                           height, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
  } else {
    XMoveResizeWindow(display_, stage_, primary.left, primary.top, width, height);
  }
  if (!staged_) {
    XMapRaised(display_, stage_);
    restateAt_ = Clock::now() + kRestateAfter;
  }
  staged_ = true;
  paintDue_ = true;
  sendDue_ = true;
  SizeChanged(static_cast<int>(width), static_cast<int>(height), false);
}

void FormHost::RestateIfDue() {
  if (restateAt_ == Clock::time_point{} || Clock::now() < restateAt_) return;
  restateAt_ = {};
  // sway shows an X window's cursor only once it has sent the pointer's
  // entry, and the map of an override-redirect window sends none: under a
  // still pointer its own arrow would stay over the stage. Leaving and taking
  // the full screen again, unseen under the cover, makes it look at what is
  // under the pointer once it has placed the window anew. The entry then
  // brings a position X did not know, which is no move of the user's.
  SendWindowState(false, wmFullScreen_, None);
  SendWindowState(true, wmFullScreen_, None);
  pointer_.Resettle(Clock::now() + kEntrySettle);
}

}  // namespace desktop::x11
