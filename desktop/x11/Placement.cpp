/*
 * Picks the primary monitor's rectangle and tests whether a window lies wholly outside it.
 */
#include "desktop/x11/Placement.h"

namespace desktop::x11 {

desktop::ScreenRect PrimaryOf(const std::vector<desktop::Monitor>& monitors,
                              const desktop::ScreenRect& screen) {
  for (const desktop::Monitor& monitor : monitors) {
    if (monitor.primary) return monitor.rect;
  }
  return screen;
}

bool Misses(const desktop::ScreenRect& window, const desktop::ScreenRect& primary) {
  // Right and bottom are exclusive, so a window starting at 1920 misses a primary that ends at
  // 1920.
  return window.left >= primary.right || window.right <= primary.left ||
         window.top >= primary.bottom || window.bottom <= primary.top;
}

}  // namespace desktop::x11
