#include "desktop/idle/XIdleSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace desktop::idle {

namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Xlib's handler is process-wide and takes no pointer of ours.
void (*lostHook)() = nullptr;

int ConnectionLost(Display*) {
  std::fprintf(stderr, "binaryledclock: the X server went away\n");
  if (lostHook) lostHook();
  return 0;
}

}  // namespace

struct XIdleSource::Connection {
  Display* display = nullptr;
  XScreenSaverInfo* info = nullptr;
  bool lost = false;  // closing a connection that ended would end the process
  ~Connection() {
    if (info) XFree(info);
    if (display && !lost) XCloseDisplay(display);
  }
};

std::unique_ptr<XIdleSource> XIdleSource::Open(std::uint32_t idleMs, void (*onLost)()) {
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(nullptr);
  if (!x->display) {
    std::fprintf(stderr, "binaryledclock: no idle source: cannot open display \"%s\"\n",
                 XDisplayName(nullptr));
    return nullptr;
  }
  int event = 0, error = 0;
  if (!XScreenSaverQueryExtension(x->display, &event, &error) ||
      !(x->info = XScreenSaverAllocInfo())) {
    std::fprintf(stderr, "binaryledclock: no idle source: the X server has no MIT-SCREEN-SAVER\n");
    return nullptr;
  }
  // Not the saver's: it opens a connection of its own.
  fcntl(ConnectionNumber(x->display), F_SETFD, FD_CLOEXEC);
  lostHook = onLost;
  XSetIOErrorHandler(ConnectionLost);
  return std::unique_ptr<XIdleSource>(new XIdleSource(std::move(x), idleMs));
}

XIdleSource::XIdleSource(std::unique_ptr<Connection> connection, std::uint32_t idleMs)
    : x_(std::move(connection)), clock_(idleMs), nextCheckMs_(SteadyMs()) {}

XIdleSource::~XIdleSource() = default;

int XIdleSource::Fd() const { return ConnectionNumber(x_->display); }

int XIdleSource::MillisToNextCheck() const {
  return static_cast<int>(std::clamp<std::int64_t>(nextCheckMs_ - SteadyMs(), 0, 1 << 30));
}

void XIdleSource::Check(Watcher& watcher) {
  // We ask for no events, so input on the connection is its end, or an event
  // every client gets (a keyboard mapping's change) to be read and dropped.
  char byte = 0;
  const ssize_t peeked = recv(Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (peeked == 0) {
    std::fprintf(stderr, "binaryledclock: the X server went away\n");
    x_->lost = true;
    watcher.SourceLost();
    return;
  }
  while (XPending(x_->display) > 0) {
    XEvent event;
    XNextEvent(x_->display, &event);
  }
  const std::int64_t now = SteadyMs();
  if (now < nextCheckMs_) return;
  XScreenSaverQueryInfo(x_->display, DefaultRootWindow(x_->display), x_->info);
  const IdleClock::Reading reading = clock_.Read(now, x_->info->idle);
  nextCheckMs_ = now + reading.waitMs;
  if (reading.active) watcher.Active();
  if (reading.idle) watcher.Idle();
}

}  // namespace desktop::idle
