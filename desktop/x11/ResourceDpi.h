#pragma once
// The display's DPI from the X resource database text (Xft.dpi), as desktop
// toolkits on X read it.
#include "desktop/Twips.h"

namespace desktop::x11 {

// Xft.dpi rounded, or 96 when the text is null, has no such line, or the
// value is not a sensible positive number.
int DpiFromResources(const char* resources);

}  // namespace desktop::x11
