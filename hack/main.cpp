// The Linux program: the X11 backend hosting Form1 where XScreenSaver asks,
// or running it as the saver on its own (--saver), or the watcher that starts
// that saver when the session is idle (--idle).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppInfo.h"
#include "app/Form1.h"
#include "desktop/idle/Watch.h"
#include "desktop/x11/Options.h"
#include "desktop/x11/Run.h"
#include "hack/Version.h"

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
    std::vector<std::string> saver = {"--saver"};
    if (!options.chime.empty()) saver.insert(saver.end(), {"--chime", options.chime});
    return desktop::idle::Watch(options.idleSeconds, saver);
  }
  // The saver on its own raises Load, with Form1's start-up and watchdog; in
  // a host's window or one of its own it raises LoadHosted.
  return desktop::x11::Run<app::Form1>(options, args, app::kAppTitle);
}
