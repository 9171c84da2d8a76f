// sway shows an X window's cursor only once it has sent the pointer's entry,
// and the map of an override-redirect window sends none: under a still
// pointer, the canvas shown on the primary would keep sway's own arrow (and X
// a stale position). Leaving and taking the full screen again, unseen under
// the cover, makes sway look at what is under the pointer once it has placed
// the window anew. A window manager makes the window full screen again at
// once, under its cover; with none the requests reach no one.
#include <chrono>

#include "desktop/x11/SaverWindow.h"

namespace desktop::x11 {

namespace {

// Long enough for sway to have mapped the canvas, and inside the first
// moments of the saver, in which no move is counted.
constexpr std::chrono::milliseconds kRetakeAfter{100};
// The entry comes within a few milliseconds of the request on an idle
// machine; a loaded one has taken over 150 ms.
constexpr std::chrono::milliseconds kEntrySettle{250};

}  // namespace

void SaverWindow::RetakeFullScreenSoon() {
  Later(Clock::now() + kRetakeAfter, [this] { RetakeFullScreen(); });
}

void SaverWindow::RetakeFullScreen() {
  SendWindowState(false, fullScreen_, None);
  SendWindowState(true, fullScreen_, None);
  // The entry brings the position X did not know, which is no move of the
  // user's; a flip of the focus on the way is taken back, as after the map.
  const Clock::time_point settled = Clock::now() + kEntrySettle;
  pointer_.Resettle(settled);
  focus_.SettleUntil(settled);
}

}  // namespace desktop::x11
