// Where the saver's panel is drawn. A window manager puts the full-screen
// window on the primary monitor; a compositor may put it on the output it has
// in focus instead, whatever position was asked for (sway does). Then the
// panel goes on a black window of our own over the primary, which nothing
// places, and the form's window, covered on its monitor like every other
// monitor, keeps only the focus and the keys.
#include <algorithm>

#include "desktop/x11/FormHost.h"

namespace desktop::x11 {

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
  if (!staged_) XMapRaised(display_, stage_);
  staged_ = true;
  paintDue_ = true;
  sendDue_ = true;
  SizeChanged(static_cast<int>(width), static_cast<int>(height), false);
}

}  // namespace desktop::x11
