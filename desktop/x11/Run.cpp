#include "desktop/x11/Run.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "desktop/sound/WavePlayer.h"
#include "desktop/x11/FormHost.h"
#include "desktop/x11/HostWindow.h"
#include "desktop/x11/OwnWindow.h"
#include "desktop/x11/ProcessEnd.h"
#include "desktop/x11/SaverWindow.h"
#include "desktop/x11/X11Services.h"
#include "desktop/x11/XErrors.h"

namespace desktop::x11 {

namespace {

// The one place the run is chosen. saver: the same window's answers to the
// watchdog, set in the saver's own run only.
std::unique_ptr<FormHost> MakeHost(const Options& options, Display* display, ProcessEnd& end,
                                   SaverInput*& saver) {
  switch (options.mode) {
    case Mode::HostWindow:
      return std::make_unique<HostWindow>(display, end, options.root, options.window);
    case Mode::OwnWindow:
      return std::make_unique<OwnWindow>(display, end);
    case Mode::Saver:
      break;
    case Mode::Idle:  // the watcher hosts no form; hack/main.cpp runs it
      return nullptr;
  }
  auto host = std::make_unique<SaverWindow>(display, end);
  saver = host.get();
  return host;
}

}  // namespace

int RunForm(const FormFactory& makeForm, const Options& options,
            const std::vector<std::string>& args, const char* appTitle) {
  // Blocked before any thread starts (the sound's too), so they arrive only here.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  const int signals = signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) {
    std::fprintf(stderr, "binaryledclock: cannot watch for signals\n");
    return 1;
  }

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "binaryledclock: cannot open display \"%s\"\n", XDisplayName(nullptr));
    return 1;
  }
  sound::WavePlayer sound;
  ProcessEnd end(sound);
  InstallErrorHandlers(end);
  SaverInput* saver = nullptr;
  const std::unique_ptr<FormHost> host = MakeHost(options, display, end, saver);
  if (!host) {
    std::fprintf(stderr, "binaryledclock: this run has no window\n");
    return 1;
  }
  const std::string error = host->Open(appTitle ? appTitle : "");
  if (!error.empty()) {
    std::fprintf(stderr, "binaryledclock: %s\n", error.c_str());
    return 1;
  }
  X11Services services(CommandText(options.mode, args), options.chime, sound, end, *host, saver);
  std::unique_ptr<desktop::Form> form;
  try {
    form = makeForm(services);
  } catch (...) {
    std::fprintf(stderr, "binaryledclock: cannot make the window's form\n");
    return 1;
  }
  host->Adopt(*form);
  host->StartTimers();
  host->RaiseLoad();

  pollfd watched[2] = {{host->ConnectionFd(), POLLIN, 0}, {signals, POLLIN, 0}};
  for (;;) {
    const int timeout = host->EventsQueued() ? 0 : host->MillisToNextTimer();
    if (poll(watched, 2, timeout) < 0 && errno != EINTR) end.Exit(1);
    signalfd_siginfo caught;
    if (watched[1].revents && read(signals, &caught, sizeof caught) == sizeof caught) {
      end.DieBy(static_cast<int>(caught.ssi_signo));
    }
    // The connection is read only when it has something: an idle tick makes
    // no request of the server beyond the lamps it draws.
    if (watched[0].revents || host->EventsQueued()) host->HandlePendingEvents();
    host->FireDueTimers();
    host->Flush();
  }
}

}  // namespace desktop::x11
