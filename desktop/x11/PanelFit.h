#pragma once
// The DPI at which a panel fits a window that is smaller than the panel:
// scaling the DPI down keeps every proportion of the form's twips, and the
// lamps are drawn anew at their smaller size.
#include "desktop/Twips.h"

namespace desktop::x11 {

constexpr int kFitMargin = 8;  // pixels left on each side of a scaled panel

// dpi when the panel and its margin fit the window, otherwise the largest
// smaller DPI at which they do (never so small that a lamp is under a pixel).
double FitDpi(int dpi, double panelWidthTwips, double panelHeightTwips, int windowWidth,
              int windowHeight);

}  // namespace desktop::x11
