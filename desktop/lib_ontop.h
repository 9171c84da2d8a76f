#pragma once
#include <cstdint>

#include "desktop/Controls.h"

namespace lib_ontop {

constexpr desktop::Handle HWND_TOPMOST = -1;
constexpr desktop::Handle HWND_NOTOPMOST = -2;
constexpr std::uint32_t SWP_NOSIZE = 0x1;
constexpr std::uint32_t SWP_NOMOVE = 0x2;
constexpr std::uint32_t SWP_NOACTIVATE = 0x10;

// Places the form's window above (or back among) the other windows, neither
// moved nor sized nor activated: a window that took activation from the saver
// keeps it until the watchdog's next tick sees that.
void SetOnTop(desktop::Form& form, bool onTop);

}  // namespace lib_ontop
