#pragma once
// The window calls of user32 that start-up and the watchdog use.
#include "desktop/Services.h"

namespace lib_winfunctions {

inline desktop::Handle GetActiveWindow(desktop::Services& os) { return os.GetActiveWindow(); }
inline desktop::Handle SetActiveWindow(desktop::Services& os, desktop::Handle window) {
  return os.SetActiveWindow(window);
}
inline std::int32_t SetForegroundWindow(desktop::Services& os, desktop::Handle window) {
  return os.SetForegroundWindow(window);
}

}  // namespace lib_winfunctions
