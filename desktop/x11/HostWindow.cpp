/*
 * Takes over a window that exists already, reading its visual, depth and size instead of choosing
 * them.
 */
#include "desktop/x11/HostWindow.h"

#include <cstdio>

#include "desktop/x11/XErrors.h"

namespace desktop::x11 {

std::string HostWindow::MakeWindow(const char*) {
  const Window target = root_ ? DefaultRootWindow(display_) : target_;
  XWindowAttributes attributes;
  Status got = 0;
  const auto look = [&] {
    got = target != None ? XGetWindowAttributes(display_, target, &attributes) : 0;
    // Size changes, and the end of the window, reach us from here on.
    if (got) XSelectInput(display_, target, ExposureMask | StructureNotifyMask);
  };
  // The id comes from outside and may name no window, which X reports as an error rather than a
  // plain failure.
  if (!WithoutErrors(display_, look) || !got) {
    char text[64];
    std::snprintf(text, sizeof text, "no window 0x%lx on this display", target);
    return text;
  }
  window_ = target;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  width_ = attributes.width;
  height_ = attributes.height;
  // A window mapped before we listened sends no MapNotify.
  mapped_ = attributes.map_state != IsUnmapped;
  return "";
}

}  // namespace desktop::x11
