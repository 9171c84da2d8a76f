#include "WineRun.h"

#include <csignal>
#include <vector>

#include "Files.h"

namespace e2e {

WineRun::WineRun(const RunOptions& options) : options_(options) {
  SpawnOptions spawn;
  spawn.argv = {"wine", options.launcher, "\"" + options.program + "\"" + options.commandTail};
  spawn.env = options.env;
  spawn.stdoutPath = options.outputPath;
  spawn.stderrPath = options.tracePath;
  started_ = Clock::now();
  launcher_ = Process(spawn);
}

WineRun::~WineRun() {
  if (launcher_.Started()) Kill();
}

bool WineRun::Ended() { return launcher_.Exited(); }

std::optional<int> WineRun::WaitEnded(std::chrono::milliseconds timeout) {
  return launcher_.WaitExit(timeout);
}

pid_t WineRun::ProgramPid() const {
  // A Wine process shows its Windows path as its first argument.
  for (pid_t pid : ProcessesWithEnv("WINEPREFIX", options_.env.at("WINEPREFIX"))) {
    const auto args = ProcessArgs(pid);
    if (!args.empty() && args[0] == options_.program) return pid;
  }
  return -1;
}

void WineRun::Kill() {
  if (launcher_.Exited()) return;
  // The program may still be starting: look for it for a moment.
  pid_t pid = -1;
  WaitUntil([&] { return (pid = ProgramPid()) > 0 || launcher_.Exited(); },
            std::chrono::seconds(5));
  if (pid > 0) ::kill(pid, SIGKILL);
  if (!launcher_.WaitExit(std::chrono::seconds(10))) launcher_.Kill();
}

std::string WineRun::Output() const {
  // Console output of a Windows program ends its lines with CR LF.
  std::string output = ReadFile(options_.outputPath);
  std::string lines;
  for (char c : output) {
    if (c != '\r') lines += c;
  }
  return lines;
}
std::string WineRun::Trace() const { return ReadFile(options_.tracePath); }

}  // namespace e2e
