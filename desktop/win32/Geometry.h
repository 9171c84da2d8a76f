#pragma once
// Lamp sizes at a window's DPI, without any Windows header.
#include "desktop/Twips.h"

namespace desktop::win32 {

// The side of a lamp picture in pixels at dpi (55 at 96 dpi).
inline int LampPixels(int dpi) { return TwipsToPixels(kLampTwips, dpi); }

}  // namespace desktop::win32
