/*
 * Finds a display number for a new X server by trying up to 200 in turn. Numbers with a lock file
 * or socket are passed over; on the others a server is spawned and polled until it answers or
 * exits.
 */
#include "XServer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>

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
  // atol skips the blanks that pad the pid in the lock file.
  const std::string lock = ReadFile("/tmp/.X" + std::to_string(number) + "-lock");
  return !lock.empty() && std::atol(lock.c_str()) == pid;
}

}  // namespace

StartedServer StartXServer(const std::function<std::vector<std::string>(const std::string&)>& argv,
                           const std::string& logPath) {
  const char* first = std::getenv("BLC_E2E_DISPLAY_FIRST");
  const int start = first ? std::atoi(first) : 90;
  for (int number = start; number < start + 200; ++number) {
    const std::string n = std::to_string(number);
    if (FileExists("/tmp/.X" + n + "-lock") || FileExists("/tmp/.X11-unix/X" + n)) continue;
    const std::string display = ":" + n;
    SpawnOptions options;
    options.argv = argv(display);
    options.stdoutPath = options.stderrPath = logPath;
    Process server(options);
    // An answer alone proves nothing, since a rival server may have taken the number meanwhile;
    // the lock must also hold our server's pid.
    const bool up = WaitUntil(
        [&] { return server.Exited() || (OwnedBy(number, server.Pid()) && Answers(display)); },
        std::chrono::seconds(15));
    if (up && !server.Exited()) return {display, std::move(server)};
    // Lost a race for this number to another run: try the next one.
  }
  throw std::runtime_error("no free X display found");
}

}  // namespace e2e
