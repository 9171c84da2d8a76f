// The Linux program: the X11 backend hosting Form1 where XScreenSaver asks,
// or running it as the saver on its own (--saver), or the watcher that starts
// that saver when the session is idle (--idle).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppInfo.h"
#include "app/Form1.h"
#include "desktop/idle/ProgramPath.h"
#include "desktop/x11/Options.h"
#include "desktop/x11/Run.h"
#include "hack/Version.h"

using desktop::idle::kIdleWatcher;
using desktop::idle::ProgramBesideThis;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  desktop::x11::Options options;
  try {
    options = desktop::x11::ParseOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
  } catch (const desktop::x11::BadArguments& bad) {
    std::fprintf(stderr, "binaryledclock: %s; %s\n", bad.what(), desktop::x11::kUsage);
    return 2;
  }
  if (options.help) {
    std::printf("%s\n%s", desktop::x11::kUsage, desktop::x11::kHelp);
    return 0;
  }
  if (options.version) {
    std::printf("binaryledclock %s\n", hack::kVersion);
    return 0;
  }
  if (options.mode == desktop::x11::Mode::Idle) {
    // The watcher beside this program (hack/idle_main.cpp), with the same
    // command line and process: it waits for hours, so it is built without
    // the drawing, the sound and the form, and their libraries stay unloaded.
    const std::string watcher = ProgramBesideThis(kIdleWatcher);
    execv(watcher.c_str(), argv);
    std::fprintf(stderr, "binaryledclock: cannot start the idle watcher %s: %s\n", watcher.c_str(),
                 std::strerror(errno));
    return 1;
  }
  // The saver on its own raises Load, with Form1's start-up and watchdog; in
  // a host's window or one of its own it raises LoadHosted.
  return desktop::x11::Run<app::Form1>(options, args, app::kAppTitle);
}
