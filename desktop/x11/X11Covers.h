#pragma once
// The saver's covers on X: black override-redirect windows (no window
// manager places, decorates or focuses them), with the blank cursor, over the
// monitors RandR lists.
#include <X11/Xlib.h>

#include <vector>

#include "desktop/MonitorCovers.h"

namespace desktop::x11 {

class X11Covers final : public desktop::CoverWindows {
 public:
  // eventMask: the pointer events the host follows on every window of its own.
  X11Covers(Display* display, Cursor cursor, long eventMask)
      : display_(display), cursor_(cursor), eventMask_(eventMask) {}

  // One stacking snapshot serves a whole Follow; the next one reads it anew.
  void ForgetStack() { haveStack_ = false; }
  bool Owns(Window window) const;

  // CoverWindows
  std::vector<desktop::Monitor> ListMonitors() override;
  desktop::Handle MakeCover(const desktop::ScreenRect& rect) override;
  void MoveCover(desktop::Handle cover, const desktop::ScreenRect& rect) override;
  void StackCover(desktop::Handle cover, desktop::Handle insertAfter) override;
  desktop::Handle WindowAbove(desktop::Handle window) override;
  void DestroyCover(desktop::Handle cover) noexcept override;

 private:
  Display* display_;
  Cursor cursor_;
  long eventMask_;
  std::vector<Window> mine_;
  std::vector<Window> stack_;  // the root's children, bottom to top
  bool haveStack_ = false;
};

}  // namespace desktop::x11
