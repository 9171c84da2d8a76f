/*
 * Carries out the cover operations on X: it lists the monitors, creates, moves, stacks and
 * destroys the cover windows, and tells which window stands over one of them. Created ids are kept
 * in mine_, from which Owns answers. WindowAbove searches a snapshot of the root's children, taken
 * on first need; whatever here changes the stacking drops it, and ForgetStack does so for changes
 * other clients make.
 */
#include "desktop/x11/X11Covers.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdint>

namespace desktop::x11 {

namespace {

// X refuses a window of zero width or height, and a negative difference would wrap when made
// unsigned, so an empty or inverted span becomes 1: from 1920 to 1920 gives 1.
unsigned Extent(std::int32_t from, std::int32_t to) {
  return static_cast<unsigned>(std::max(1, to - from));
}

}  // namespace

bool X11Covers::Owns(Window window) const {
  return std::find(mine_.begin(), mine_.end(), window) != mine_.end();
}

std::vector<desktop::Monitor> X11Covers::ListMonitors() {
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count);
  if (!info) throw desktop::PlatformError("XRRGetMonitors failed");
  std::vector<desktop::Monitor> monitors;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = info[i];
    // RandR gives a position and a size, the rectangle holds edges: x 1920 with width 1920 becomes
    // left 1920, right 3840.
    monitors.push_back({{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
  }
  XRRFreeMonitors(info);
  desktop::MarkPrimary(monitors);
  return monitors;
}

desktop::Handle X11Covers::MakeCover(const desktop::ScreenRect& rect) {
  const int screen = DefaultScreen(display_);
  // Left uninitialised, as Xlib reads only the fields named in the value mask; a field set here
  // needs its CW flag in the call below.
  XSetWindowAttributes attributes;
  attributes.background_pixel = BlackPixel(display_, screen);
  attributes.override_redirect = True;
  attributes.cursor = cursor_;
  attributes.event_mask = eventMask_;
  const Window cover = XCreateWindow(
      display_, RootWindow(display_, screen), rect.left, rect.top, Extent(rect.left, rect.right),
      Extent(rect.top, rect.bottom), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
  if (cover == None) throw desktop::PlatformError("XCreateWindow failed");
  mine_.push_back(cover);
  XMapRaised(display_, cover);
  haveStack_ = false;
  return static_cast<desktop::Handle>(cover);
}

// Moving or resizing leaves the stacking order alone, so the snapshot stays valid.
void X11Covers::MoveCover(desktop::Handle cover, const desktop::ScreenRect& rect) {
  XMoveResizeWindow(display_, static_cast<Window>(cover), rect.left, rect.top,
                    Extent(rect.left, rect.right), Extent(rect.top, rect.bottom));
}

void X11Covers::StackCover(desktop::Handle cover, desktop::Handle insertAfter) {
  if (insertAfter == desktop::kTopmost) {
    XRaiseWindow(display_, static_cast<Window>(cover));
  } else {
    XLowerWindow(display_, static_cast<Window>(cover));
  }
  haveStack_ = false;
}

// Searches upward from the window, so with a stack of A, cover, B (unmapped), C the answer is C.
// The result is 0 when the window is not in the snapshot or nothing viewable is above it.
desktop::Handle X11Covers::WindowAbove(desktop::Handle window) {
  if (!haveStack_) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      throw desktop::PlatformError("XQueryTree failed");
    }
    stack_.assign(children, children + count);
    if (children) XFree(children);
    haveStack_ = true;
  }
  auto at = std::find(stack_.begin(), stack_.end(), static_cast<Window>(window));
  if (at == stack_.end()) return 0;
  // Unmapped windows cover nothing; asked only for what stands above a cover.
  for (++at; at != stack_.end(); ++at) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, *at, &attributes) && attributes.map_state == IsViewable) {
      return static_cast<desktop::Handle>(*at);
    }
  }
  return 0;
}

void X11Covers::DestroyCover(desktop::Handle cover) noexcept {
  const auto window = static_cast<Window>(cover);
  XDestroyWindow(display_, window);
  mine_.erase(std::remove(mine_.begin(), mine_.end(), window), mine_.end());
  haveStack_ = false;
}

}  // namespace desktop::x11
