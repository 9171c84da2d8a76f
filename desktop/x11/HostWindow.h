#pragma once
// The form in a window its host gives: the daemon's (XSCREENSAVER_WINDOW,
// --window-id) or the root (--root). The host watches the keys and the
// pointer and ends the program; the hack only draws and chimes.
#include <X11/Xlib.h>

#include <string>

#include "desktop/Controls.h"
#include "desktop/x11/FormHost.h"

namespace desktop::x11 {

class HostWindow final : public FormHost {
 public:
  // window: the host's, unless root.
  HostWindow(Display* display, ProcessEnd& end, bool root, unsigned long window)
      : FormHost(display, end), root_(root), target_(static_cast<Window>(window)) {}

  // The host stacks its own window; the root has no place in a stack.
  void KeepAbove(bool) override {}

 private:
  std::string MakeWindow(const char* title) override;
  // A host paints its window when it likes and tells us nothing (MATE's
  // screen saver puts its background there after starting the hack), so a
  // change draws every lamp again, once per flush.
  void PictureChanged(const desktop::Image&) override { DrawLampsAtFlush(); }

  bool root_;
  Window target_;
};

}  // namespace desktop::x11
