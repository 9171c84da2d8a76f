/*
 * Computes the DPI that makes a panel measured in twips fit a window in pixels, keeping its
 * proportions.
 */
#include "desktop/x11/PanelFit.h"

#include <algorithm>

namespace desktop::x11 {

double FitDpi(int dpi, double panelWidthTwips, double panelHeightTwips, int windowWidth,
              int windowHeight) {
  const double width = panelWidthTwips * dpi / kTwipsPerInch;
  const double height = panelHeightTwips * dpi / kTwipsPerInch;
  if (width <= windowWidth && height <= windowHeight) return dpi;
  const double roomX = std::max(1, windowWidth - 2 * kFitMargin);
  const double roomY = std::max(1, windowHeight - 2 * kFitMargin);
  // With room of 480 by 400 for a panel of 960 by 500, the width decides: 0.5 turns 96 dpi into
  // 48.
  const double scale = std::min(roomX / width, roomY / height);
  // A lamp of at least one pixel: 825 twips at 1440 / 825 dpi.
  const double smallest = static_cast<double>(kTwipsPerInch) / kLampTwips;
  return std::max(smallest, dpi * scale);
}

}  // namespace desktop::x11
