#include "VirtualScreen.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

bool Answers(const std::string& display) {
  ::Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return false;
  XCloseDisplay(connection);
  return true;
}

// The lock file names the server that owns the display.
bool OwnedBy(int number, pid_t pid) {
  const std::string lock = ReadFile("/tmp/.X" + std::to_string(number) + "-lock");
  return !lock.empty() && std::atol(lock.c_str()) == pid;
}

}  // namespace

VirtualScreen::VirtualScreen(int width, int height) : width_(width), height_(height) {
  const char* first = std::getenv("BLC_E2E_DISPLAY_FIRST");
  const int start = first ? std::atoi(first) : 90;
  for (int number = start; number < start + 200; ++number) {
    const std::string n = std::to_string(number);
    if (FileExists("/tmp/.X" + n + "-lock") || FileExists("/tmp/.X11-unix/X" + n)) continue;
    const std::string display = ":" + n;
    SpawnOptions options;
    options.argv = {"Xvfb",
                    display,
                    "-screen",
                    "0",
                    std::to_string(width) + "x" + std::to_string(height) + "x24",
                    "-nolisten",
                    "tcp",
                    "-noreset"};
    Process server(options);
    const bool up = WaitUntil(
        [&] { return server.Exited() || (OwnedBy(number, server.Pid()) && Answers(display)); },
        std::chrono::seconds(15));
    if (up && !server.Exited()) {
      display_ = display;
      server_ = std::move(server);
      return;
    }
    // Lost a race for this number to another run: try the next one.
  }
  throw std::runtime_error("no free X display found");
}

VirtualScreen::~VirtualScreen() {
  server_.Signal(SIGTERM);
  if (!server_.WaitExit(std::chrono::seconds(5))) server_.Kill();
}

}  // namespace e2e
