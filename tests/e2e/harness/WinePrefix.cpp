#include "WinePrefix.h"

#include <csignal>
#include <stdexcept>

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

void WinePrefix::Boot(const std::string& display) {
  SpawnOptions boot;
  boot.argv = {"wineboot", "-i"};
  boot.env = Env(display);
  boot.stdoutPath = boot.stderrPath = logDirectory_ + "/wineboot.log";
  if (RunToEnd(boot, seconds(120)) != 0) throw std::runtime_error("wineboot -i failed");
  SpawnOptions wait;
  wait.argv = {"wineserver", "-w"};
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
  SpawnOptions server;
  server.argv = {"wineserver", "-f", "-p"};
  server.env = Env(display);
  server.stdoutPath = server.stderrPath = logDirectory_ + "/wineserver.log";
  server_ = Process(server);
}

void WinePrefix::Stop() {
  SpawnOptions kill;
  kill.argv = {"wineserver", "-k"};
  kill.env = Env(":0");
  try {
    RunToEnd(kill, seconds(30));
  } catch (const std::exception&) {
    // Fall through to killing by pid below.
  }
  if (!server_.WaitExit(seconds(10))) server_.Kill();
  // Anything the server did not take down goes by its pid.
  if (!WaitUntil([&] { return LiveProcesses().empty(); }, seconds(10))) {
    for (pid_t pid : LiveProcesses()) ::kill(pid, SIGKILL);
  }
}

std::vector<pid_t> WinePrefix::LiveProcesses() const {
  return ProcessesWithEnv("WINEPREFIX", directory_);
}

}  // namespace e2e
