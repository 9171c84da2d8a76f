#include "desktop/idle/Watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "desktop/idle/GnomeIdleSource.h"
#include "desktop/idle/SaverChild.h"
#include "desktop/idle/Watcher.h"
#include "desktop/idle/WaylandIdleSource.h"
#include "desktop/idle/XIdleSource.h"

namespace desktop::idle {

namespace {

// For the X connection's end inside Xlib, which leaves no way back to the loop.
Watcher* lostWatcher = nullptr;

// _exit runs no destructors, so SourceLost has to stop a running saver first.
[[noreturn]] void EndOnLostSource() {
  if (lostWatcher) lostWatcher->SourceLost();
  _exit(1);
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The first source the session offers, in the order --help gives: GNOME's
// (mutter's IdleMonitor) first, then the Wayland compositor's, then the X
// server's.
std::unique_ptr<IdleSource> ChooseSource(std::uint32_t idleMs) {
  if (auto gnome = GnomeIdleSource::Open(idleMs)) return gnome;
  // A Wayland session has no fallback: XWayland's idle time sees only the
  // input of X programs, so a compositor without the protocol is the end.
  if (Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET")) return WaylandIdleSource::Open(idleMs);
  return XIdleSource::Open(idleMs, EndOnLostSource);
}

// As the saver does, so that whoever started the watcher sees that signal.
[[noreturn]] void DieBy(int number) {
  signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  // Watch blocked this signal; while blocked, raise would only leave it pending and the process
  // would go on to _exit.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  _exit(128 + number);
}

}  // namespace

int Watch(unsigned seconds, const std::vector<std::string>& saverArgs) {
  sigset_t given, caught;
  sigemptyset(&caught);
  sigaddset(&caught, SIGTERM);
  sigaddset(&caught, SIGINT);
  sigaddset(&caught, SIGCHLD);
  // Blocked before the signalfd exists, so a signal arriving in between stays pending for it. The
  // earlier mask is kept for the child.
  sigprocmask(SIG_BLOCK, &caught, &given);
  const int signals = signalfd(-1, &caught, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) {
    std::fprintf(stderr, "binaryledclock: cannot watch for signals\n");
    return 1;
  }
  const std::unique_ptr<IdleSource> source = ChooseSource(seconds * 1000u);
  if (!source) return 1;

  SaverChild saver(saverArgs, given);
  Watcher watcher(saver);
  lostWatcher = &watcher;
  source->Check(watcher);
  while (!watcher.Ended()) {
    pollfd watched[2] = {{signals, POLLIN, 0}, {source->Fd(), POLLIN, 0}};
    // A source without a descriptor is left out by the count; its revents stays 0 and only the
    // timeout leads to its check.
    const int ready = poll(watched, source->Fd() < 0 ? 1 : 2, source->MillisToNextCheck());
    if (ready < 0 && errno != EINTR) watcher.SourceLost();
    signalfd_siginfo info;
    // The descriptor does not block, so this empties the queue and stops at the first failed read.
    while (read(signals, &info, sizeof info) == sizeof info) {
      if (info.ssi_signo == SIGCHLD) {
        if (saver.Reaped()) watcher.SaverEnded();
      } else {
        watcher.Terminate(static_cast<int>(info.ssi_signo));
      }
    }
    // A signal or a failed poll may just have ended the watcher, and then the source is not asked
    // again.
    if (!watcher.Ended() && (watched[1].revents || source->MillisToNextCheck() == 0)) {
      source->Check(watcher);
    }
  }
  lostWatcher = nullptr;
  const Ending ending = *watcher.Ended();
  if (ending.signal) DieBy(ending.signal);
  return ending.status;
}

}  // namespace desktop::idle
