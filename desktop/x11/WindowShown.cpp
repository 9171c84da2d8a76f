// sway 1.10 (wlroots 0.18, Xwayland 24) now and then never shows a new X
// window: when it takes in Xwayland's first picture of the window before the
// X side has told it which window that surface is, the surface stays
// unmapped, gets no frame callback, and Xwayland sends no picture again.
// Measured with a client of a few lines: 4 override-redirect windows in 100,
// made as sway placed a managed one, were never shown (none when made 30 ms
// later); a managed window now and then too, and an unmap and map showed it.
// So the canvas is made a little after the placement, and a form's window
// that the window manager keeps refusing the focus is mapped anew.
#include <X11/Xlib.h>

#include <chrono>

#include "desktop/x11/SaverWindow.h"

namespace desktop::x11 {

namespace {

// A focus lost in the first moments is taken back no sooner than this. At
// once, it fought sway 1.10's window manager, which gives the focus back to
// the window sway has focused (none yet): thousands of focus events in the
// first 0.3 s kept XWayland from showing the window at all.
constexpr std::chrono::milliseconds kRefocusAfter{50};
// The canvas waits this long after the placement of the form's window.
constexpr std::chrono::milliseconds kCanvasAfter{50};
// New maps of a window refused the focus, at most.
constexpr int kRemaps = 3;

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
