// The screen as the X windows of a rootless XWayland make it, written to
// stdout as a PPM (P6) of the root's size: each viewable top-level window's
// own contents (XGetImage of the window), painted bottom to top in the X
// stacking order the window manager keeps, on grey: a part no window covers
// is not black, as the saver's covers must make it. The root of a rootless
// XWayland shows none of its windows, and a compositor without screenshots
// shows nothing to read; this is what its X clients gave it to show.
//   blc-kwin-xshot   (DISPLAY names the server)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window gone between two calls

// The 8-bit level of a pixel's channel under mask.
int Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long top = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xshot: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XWindowAttributes rootAttributes;
  XGetWindowAttributes(display, root, &rootAttributes);
  const int width = rootAttributes.width, height = rootAttributes.height;
  constexpr std::uint8_t kUncovered = 128;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, kUncovered);

  Window rootReturn = None, parent = None, *children = nullptr;
  unsigned count = 0;
  XGrabServer(display);  // one stacking, no window moved between two reads
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
    std::fprintf(stderr, "xshot: XQueryTree failed\n");
    return 1;
  }
  for (unsigned i = 0; i < count; ++i) {  // bottom first
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
        a.c_class != InputOutput) {
      continue;
    }
    XImage* image = XGetImage(display, children[i], 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) continue;
    // A window in a frame: its place on the root, not in the frame.
    int left = 0, top = 0;
    Window child = None;
    XTranslateCoordinates(display, children[i], root, 0, 0, &left, &top, &child);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const int rx = left + x, ry = top + y;
        if (rx < 0 || ry < 0 || rx >= width || ry >= height) continue;
        const unsigned long pixel = XGetPixel(image, x, y);
        std::uint8_t* out = &rgb[(static_cast<std::size_t>(ry) * width + rx) * 3];
        out[0] = static_cast<std::uint8_t>(Channel(pixel, image->red_mask));
        out[1] = static_cast<std::uint8_t>(Channel(pixel, image->green_mask));
        out[2] = static_cast<std::uint8_t>(Channel(pixel, image->blue_mask));
      }
    }
    XDestroyImage(image);
  }
  if (children) XFree(children);
  XUngrabServer(display);
  XCloseDisplay(display);
  std::printf("P6\n%d %d\n255\n", width, height);
  std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  return 0;
}
