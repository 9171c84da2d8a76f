/*
 * Acts as the focus part of a window manager over its own X connection: it waits for a new window,
 * takes the input focus from it for a while, then hands the focus over. Both public calls go
 * through Run, one event loop that picks its target at creation and begins refusing at its map.
 * The constructor selects the root's events and syncs, so a window created after it returns is not
 * missed, even if Run starts later.
 */
#include "FocusRefuser.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <stdexcept>
#include <string>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The window may go while it is refused: no failure of the test.
int IgnoreError(::Display*, XErrorEvent*) { return 0; }

// Rounds up, so 0.4 ms left becomes a wait of 1 ms, not a spin of zero waits; a negative value
// would make poll wait forever.
int MillisUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

FocusRefuser::FocusRefuser(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot open display " + display);
  // This handler holds for the whole process; Xlib's default one would exit on an error.
  XSetErrorHandler(IgnoreError);
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

FocusRefuser::~FocusRefuser() { XCloseDisplay(display_); }

int FocusRefuser::Refuse(std::chrono::milliseconds refusing, std::chrono::milliseconds timeout) {
  return Run(refusing, false, timeout);
}

int FocusRefuser::RefuseUntilMappedAgain(std::chrono::milliseconds timeout) {
  return Run(timeout, true, timeout);
}

int FocusRefuser::Run(std::chrono::milliseconds refusing, bool untilMappedAgain,
                      std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  Window target = None;
  int maps = 0;
  Clock::time_point until{};  // the end of the refusals, once mapped
  bool done = false;
  int refused = 0;
  const auto refuse = [&] {
    XSetInputFocus(display_, None, RevertToPointerRoot, CurrentTime);
    XFlush(display_);
    ++refused;
  };
  while (!done) {
    // With a timeout of 5 s, a map at 4 s and refusals of 2 s, the loop runs until 6 s.
    const Clock::time_point end = until != Clock::time_point{} ? until : deadline;
    // Events Xlib has already read no longer wake poll, so the queue must be empty first.
    if (XPending(display_) == 0) {
      if (Clock::now() >= end) break;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      poll(&connection, 1, MillisUntil(end));
      continue;
    }
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == CreateNotify && target == None && !event.xcreatewindow.override_redirect) {
      target = event.xcreatewindow.window;
      XSelectInput(display_, target, FocusChangeMask);
      XFlush(display_);
    } else if (event.type == MapNotify && event.xmap.window == target) {
      if (++maps == 1) {
        until = untilMappedAgain ? deadline : Clock::now() + refusing;
        // A focus taken before the selection above reached the server.
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        if (focus == target) refuse();
      } else if (untilMappedAgain) {
        done = true;
      }
    } else if (event.type == FocusIn && event.xfocus.window == target &&
               event.xfocus.mode == NotifyNormal && until != Clock::time_point{} &&
               Clock::now() < until) {
      refuse();
    }
  }
  if (maps == 0) throw std::runtime_error("no window was mapped");
  if (untilMappedAgain && !done) {
    throw std::runtime_error("the window was not mapped again after " + std::to_string(refused) +
                             " refusals");
  }
  // The sync makes the server handle the focus request before the caller goes on.
  XSetInputFocus(display_, target, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
  return refused;
}

}  // namespace e2e
