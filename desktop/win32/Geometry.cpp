/*
 * Converts twips to whole pixels and back; halves round up, so -2.5 becomes -2.
 */
#include "desktop/win32/Geometry.h"

#include <cmath>

namespace desktop::win32 {

int TwipsToPixels(double twips, int dpi) {
  return static_cast<int>(std::floor(twips * dpi / kTwipsPerInch + 0.5));
}

double PixelsToTwips(int pixels, int dpi) {
  return static_cast<double>(pixels) * kTwipsPerInch / dpi;
}

}  // namespace desktop::win32
