#include "desktop/x11/PanelFit.h"

#include <algorithm>
#include <cmath>

namespace desktop::x11 {

int TwipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::floor(twips * dpi / kTwipsPerInch + 0.5));
}

double PixelsToTwips(int pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

double FitDpi(int dpi, double panelWidthTwips, double panelHeightTwips, int windowWidth,
              int windowHeight) {
  const double width = panelWidthTwips * dpi / kTwipsPerInch;
  const double height = panelHeightTwips * dpi / kTwipsPerInch;
  if (width <= windowWidth && height <= windowHeight) return dpi;
  const double roomX = std::max(1, windowWidth - 2 * kFitMargin);
  const double roomY = std::max(1, windowHeight - 2 * kFitMargin);
  const double scale = std::min(roomX / width, roomY / height);
  // A lamp of at least one pixel: 825 twips at 1440 / 825 dpi.
  const double smallest = static_cast<double>(kTwipsPerInch) / kLampTwips;
  return std::max(smallest, dpi * scale);
}

}  // namespace desktop::x11
