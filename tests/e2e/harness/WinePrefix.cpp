#include "WinePrefix.h"

#include <glob.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "Files.h"
#include "Wait.h"

namespace e2e {

using std::chrono::seconds;

WinePrefix::WinePrefix(std::string directory, std::string logDirectory)
    : directory_(std::move(directory)), logDirectory_(std::move(logDirectory)) {}

WinePrefix::~WinePrefix() { Stop(); }

EnvVars WinePrefix::Env(const std::string& display) const {
  return {{"WINEPREFIX", directory_},
          {"WINEARCH", "win64"},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml="},
          {"DISPLAY", display}};
}

std::string WinePrefix::WindowsPath(const std::string& underDriveC) {
  std::string path = "C:\\" + underDriveC;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string WinePrefix::Server() {
  if (OnPath("wineserver")) return "wineserver";
  std::string path;
  glob_t found = {};
  if (glob("/usr/lib/*/wine/wineserver", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    path = found.gl_pathv[0];
  }
  globfree(&found);
  if (path.empty() && FileExists("/usr/lib/wine/wineserver")) path = "/usr/lib/wine/wineserver";
  return path;
}

std::string WinePrefix::Missing() {
  for (const char* program : {"wine", "wineboot"}) {
    if (!OnPath(program)) return std::string(program) + " is not on the PATH";
  }
  if (Server().empty()) return "no wineserver, on the PATH or under /usr/lib";
  return "";
}

bool WinePrefix::ReleaseHasWine() { return DebianRelease() != 14; }

void WinePrefix::Boot(const std::string& display) {
  SpawnOptions boot;
  boot.argv = {"wineboot", "-i"};
  boot.env = Env(display);
  boot.stdoutPath = boot.stderrPath = logDirectory_ + "/wineboot.log";
  if (RunToEnd(boot, seconds(120)) != 0) throw std::runtime_error("wineboot -i failed");
  SpawnOptions wait;
  wait.argv = {Server(), "-w"};
  wait.env = Env(display);
  RunToEnd(wait, seconds(60));
}

void WinePrefix::ImportRegistry(const std::string& display, const std::string& regText) {
  WriteFile(DriveC() + "/e2e-settings.reg", regText);
  SpawnOptions import;
  import.argv = {"wine", "regedit", "/S", WindowsPath("e2e-settings.reg")};
  import.env = Env(display);
  import.stdoutPath = import.stderrPath = logDirectory_ + "/regedit.log";
  if (RunToEnd(import, seconds(60)) != 0) throw std::runtime_error("regedit /S failed");
}

void WinePrefix::StartServer(const std::string& display) {
  // Without -f the command returns once the server holds the prefix's lock,
  // so a wineserver -k right after it finds the server; a server started in
  // the foreground could still be starting then and run on. Status 2: another
  // server of the prefix holds the lock.
  SpawnOptions server;
  server.argv = {Server(), "-p"};
  server.env = Env(display);
  server.stdoutPath = server.stderrPath = logDirectory_ + "/wineserver.log";
  const int status = RunToEnd(server, seconds(30));
  if (status != 0) {
    throw std::runtime_error("wineserver -p exited with " + std::to_string(status) +
                             (status == 2 ? ": another server of the prefix runs" : ""));
  }
  // A new server's first program starts the session: wineboot --init, which
  // starts the services and the desktop and leaves winemenubuilder -a -r
  // running; a test's programs start once that work is done, not beside it.
  SpawnOptions first;
  first.argv = {"wine", "cmd", "/c", "exit"};
  first.env = Env(display);
  first.stdoutPath = first.stderrPath = logDirectory_ + "/session.log";
  if (RunToEnd(first, seconds(60)) != 0) throw std::runtime_error("the session did not start");
  if (!WaitUntil([&] { return !SessionStarting(); }, seconds(60))) {
    throw std::runtime_error("the session's start-up (wineboot, winemenubuilder) did not end");
  }
}

bool WinePrefix::SessionStarting() const {
  for (pid_t pid : LiveProcesses()) {
    const auto args = ProcessArgs(pid);
    // A program shows its Windows path first, or second while wine starts it.
    for (std::size_t i = 0; i < args.size() && i < 2; ++i) {
      if (args[i].find("wineboot.exe") != std::string::npos ||
          args[i].find("winemenubuilder.exe") != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

void WinePrefix::Stop() {
  SpawnOptions kill;
  kill.argv = {Server(), "-k"};
  kill.env = Env(":0");
  try {
    RunToEnd(kill, seconds(30));
  } catch (const std::exception&) {
    // Fall through to killing by pid below.
  }
  // Anything the server did not take down goes by its pid, the server too.
  if (!WaitUntil([&] { return LiveProcesses().empty(); }, seconds(10))) {
    for (pid_t pid : LiveProcesses()) ::kill(pid, SIGKILL);
  }
}

std::vector<pid_t> WinePrefix::LiveProcesses() const {
  return ProcessesWithEnv("WINEPREFIX", directory_);
}

}  // namespace e2e
