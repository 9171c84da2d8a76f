#pragma once
// Xlib reports errors through two process-wide handlers that take no pointer
// of ours, so the little they need is kept here and nowhere else.
#include <X11/Xlib.h>

#include <functional>

namespace desktop::x11 {

class ProcessEnd;

// From here on a lost connection ends the program, and so does a BadWindow or
// BadDrawable about the form's window (its host has finished with it), or
// about any window while none is named. Another client's window that went
// while we looked at it is no reason to end.
void InstallErrorHandlers(ProcessEnd& end);
// Names the form's window.
void EndWithWindow(Window window);
// Runs look with its errors counted rather than acted on, and waits for the
// server's answers: false when any came (a window the host named that is not
// there).
bool WithoutErrors(Display* display, const std::function<void()>& look);

}  // namespace desktop::x11
