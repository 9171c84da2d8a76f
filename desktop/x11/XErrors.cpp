/*
 * Decides which X errors end the process, with status 0, and which are ignored, using state the
 * two process-wide handlers share.
 */
#include "desktop/x11/XErrors.h"

#include "desktop/x11/ProcessEnd.h"

namespace desktop::x11 {

namespace {

ProcessEnd* gEnd = nullptr;
Window gWindow = None;  // the form's
bool gLooking = false;
bool gLookFailed = false;

int OnError(Display*, XErrorEvent* error) {
  if (gLooking) {
    gLookFailed = true;
    return 0;
  }
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  const bool ours = gWindow == None || error->resourceid == gWindow;
  if (gone && ours && gEnd) gEnd->Exit(0);
  return 0;
}

int OnConnectionLost(Display*) {
  if (gEnd) gEnd->Exit(0);
  return 0;
}

}  // namespace

void InstallErrorHandlers(ProcessEnd& end) {
  gEnd = &end;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnConnectionLost);
}

void EndWithWindow(Window window) { gWindow = window; }

bool WithoutErrors(Display* display, const std::function<void()>& look) {
  gLooking = true;
  gLookFailed = false;
  look();
  // Errors arrive asynchronously, so the sync must finish while gLooking is still set; a later one
  // would be judged by OnError's ending rule and missed in the result.
  XSync(display, False);
  gLooking = false;
  return !gLookFailed;
}

}  // namespace desktop::x11
