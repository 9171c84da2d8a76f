// Watches an X display (a compositor's XWayland, whose root shows nothing of
// its windows) for the saver's look in a top-level window as wide as the
// screen, read from the window itself every 2 ms: black corners, red lamps in
// a black centre, as frame_probe's. The window's contents are what the saver
// drew; the compositor shows them at its next frame.
//   frame_watch TIMEOUT_SECONDS COUNT
// Prints "shown_ns=<CLOCK_MONOTONIC ns>" each time the look appears after it
// was absent, until it has appeared COUNT times or the time is out.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <thread>
#include <utility>

namespace {

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window gone between two calls

struct Counts {
  long black = 0, red = 0, total = 0;
};

bool Grab(Display* display, Window window, int x, int y, int w, int h, Counts& counts) {
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      const int r = static_cast<int>(pixel >> 16 & 0xff), g = static_cast<int>(pixel >> 8 & 0xff),
                b = static_cast<int>(pixel & 0xff);
      ++counts.total;
      if (r < 8 && g < 8 && b < 8) ++counts.black;
      if (r >= 40 && r > 2 * g && r > 2 * b) ++counts.red;
    }
  }
  XDestroyImage(image);
  return true;
}

bool ShowsSaver(Display* display, Window window, int width, int height) {
  for (const auto& corner :
       {std::pair{0, 0}, {width - 4, 0}, {0, height - 4}, {width - 4, height - 4}}) {
    Counts c;
    if (!Grab(display, window, corner.first, corner.second, 4, 4, c) || c.black != c.total) {
      return false;
    }
  }
  Counts centre;
  const int w = width / 2, h = height / 2;
  if (!Grab(display, window, (width - w) / 2, (height - h) / 2, w, h, centre)) return false;
  return centre.black * 2 > centre.total && centre.red >= 200;
}

bool AnyWindowShowsSaver(Display* display, Window root, int screenWidth) {
  Window rootOut = None, parent = None, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &rootOut, &parent, &children, &count)) return false;
  bool shown = false;
  for (unsigned i = count; i-- > 0 && !shown;) {  // the top first
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
        a.width < screenWidth) {
      continue;
    }
    shown = ShowsSaver(display, children[i], a.width, a.height);
  }
  if (children) XFree(children);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: frame_watch TIMEOUT_SECONDS COUNT\n", stderr);
    return 64;
  }
  const long long until = MonotonicNs() + std::atoll(argv[1]) * 1000000000LL;
  const int wanted = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("frame_watch: cannot open the display\n", stderr);
    return 69;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  std::puts("ready");
  std::fflush(stdout);
  int seen = 0;
  bool was = false;
  while (seen < wanted && MonotonicNs() < until) {
    const bool now = AnyWindowShowsSaver(display, root, width);
    if (now && !was) {
      std::printf("shown_ns=%lld\n", MonotonicNs());
      std::fflush(stdout);
      ++seen;
    }
    was = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XCloseDisplay(display);
  return seen == wanted ? 0 : 2;
}
