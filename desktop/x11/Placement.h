#pragma once
// Where the saver's window belongs on a desk of monitors, and whether the
// window manager left it there.
#include <vector>

#include "desktop/MonitorCovers.h"

namespace desktop::x11 {

// The flagged monitor's rectangle (the covers' list flags one), or the whole
// screen when none is flagged (a server without RandR lists none).
desktop::ScreenRect PrimaryOf(const std::vector<desktop::Monitor>& monitors,
                              const desktop::ScreenRect& screen);

// True when the window has no pixel on the primary: the window manager put it
// on another monitor, whatever position it asked for.
bool Misses(const desktop::ScreenRect& window, const desktop::ScreenRect& primary);

}  // namespace desktop::x11
