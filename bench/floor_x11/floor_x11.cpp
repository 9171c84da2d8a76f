// The floor the Linux hack is measured against: the least an Xlib program can
// do for the same look and the same polling. Draws on the root window, as the
// hack does under the daemon: black, one 55 x 55 lamp in the middle; every
// 500 ms it reads the clock and copies one lamp only when the second changed.
// Both lamp pixmaps are made once, before the first frame.
#include <X11/Xlib.h>
#include <poll.h>

#include <ctime>

namespace {

constexpr int kLamp = 55;

Pixmap Lamp(Display* display, Window root, GC gc, int depth, unsigned long colour) {
  const Pixmap pixmap = XCreatePixmap(display, root, kLamp, kLamp, static_cast<unsigned>(depth));
  XSetForeground(display, gc, 0);
  XFillRectangle(display, pixmap, gc, 0, 0, kLamp, kLamp);
  XSetForeground(display, gc, colour);
  XFillArc(display, pixmap, gc, 14, 14, 27, 27, 0, 360 * 64);
  return pixmap;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XGCValues values;
  values.graphics_exposures = False;
  GC gc = XCreateGC(display, root, GCGraphicsExposures, &values);
  const int depth = DefaultDepth(display, screen);
  const Pixmap lit = Lamp(display, root, gc, depth, 0xff1010);
  const Pixmap unlit = Lamp(display, root, gc, depth, 0x3c0402);
  const int x = (DisplayWidth(display, screen) - kLamp) / 2;
  const int y = (DisplayHeight(display, screen) - kLamp) / 2;

  XSetForeground(display, gc, 0);
  XFillRectangle(display, root, gc, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                 static_cast<unsigned>(DisplayHeight(display, screen)));
  XCopyArea(display, lit, root, gc, 0, 0, kLamp, kLamp, x, y);
  XFlush(display);

  std::time_t shown = std::time(nullptr);
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    poll(&connection, 1, 500);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    const std::time_t now = std::time(nullptr);
    if (now == shown) continue;
    shown = now;
    XCopyArea(display, now % 2 ? unlit : lit, root, gc, 0, 0, kLamp, kLamp, x, y);
    XFlush(display);
  }
}
