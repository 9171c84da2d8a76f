#pragma once
// The X server's own saver (xset s) during the saver's run: at its timeout it
// would blank the monitors or cover every window, ours too. MIT-SCREEN-SAVER
// lets one client name the window the server maps instead; an invisible one
// of ours keeps the clock in sight while this connection lasts, and the
// server's timers, DPMS's among them, run on untouched.
#include <X11/Xlib.h>

namespace desktop::x11 {

// False when the server lacks the extension or another client (xss-lock)
// holds the saver already, which keeps it from covering us just as well.
bool ClaimServerSaver(Display* display);

}  // namespace desktop::x11
