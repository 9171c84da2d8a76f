#include "desktop/x11/ServerSaver.h"

#include <X11/extensions/scrnsaver.h>

#include "desktop/x11/XErrors.h"

namespace desktop::x11 {

bool ClaimServerSaver(Display* display) {
  int event = 0, error = 0;
  if (!XScreenSaverQueryExtension(display, &event, &error)) return false;
  // Never XScreenSaverSuspend or XResetScreenSaver: the one timer they stop or
  // restart also powers the monitors off (DPMS), and a reset counts as input
  // for every idle tool. Off screen and input only: nothing of it shows, and
  // a window manager leaves it alone.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  return WithoutErrors(display, [&] {
    XScreenSaverSetAttributes(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                              CopyFromParent, CWOverrideRedirect, &attributes);
  });
}

}  // namespace desktop::x11
