/*
 * Converts lengths between twips and pixels at a given dpi.
 */
#include "desktop/Twips.h"

#include <cmath>

namespace desktop {

// Floor rounds halves upward below zero too: -1.5 pixels becomes -1.
int TwipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::floor(twips * dpi / kTwipsPerInch + 0.5));
}

double PixelsToTwips(int pixels, double dpi) {
  return static_cast<double>(pixels) * kTwipsPerInch / dpi;
}

}  // namespace desktop
