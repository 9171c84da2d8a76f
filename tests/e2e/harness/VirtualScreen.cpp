/*
 * Keeps one Xvfb process alive for as long as the object lives; StartXServer calls the lambda for
 * the command line that goes with a display name, and the display and process it returns are
 * stored.
 */
#include "VirtualScreen.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <utility>
#include <vector>

#include "XServer.h"

namespace e2e {

VirtualScreen::VirtualScreen(int width, int height) : width_(width), height_(height) {
  StartedServer server = StartXServer([&](const std::string& display) {
    return std::vector<std::string>{"Xvfb",
                                    display,
                                    "-screen",
                                    "0",
                                    std::to_string(width) + "x" + std::to_string(height) + "x24",
                                    "-nolisten",
                                    "tcp",
                                    "-noreset"};
  });
  display_ = server.display;
  server_ = std::move(server.process);
}

VirtualScreen::~VirtualScreen() {
  // SIGTERM lets Xvfb remove its lock file and socket; Kill is the fallback after five seconds.
  server_.Signal(SIGTERM);
  if (!server_.WaitExit(std::chrono::seconds(5))) server_.Kill();
}

}  // namespace e2e
