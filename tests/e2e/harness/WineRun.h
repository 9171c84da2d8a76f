#pragma once
// One Windows program of the prefix started by the launcher with an exact
// command line; its end is the launcher's end, and it is killed by its pid.
#include <chrono>
#include <optional>
#include <string>

#include "Process.h"
#include "Wait.h"

namespace e2e {

struct RunOptions {
  std::string display;
  EnvVars env;              // the prefix's variables plus any extra
  std::string launcher;     // Windows path of the launcher
  std::string program;      // Windows path of the program started
  std::string commandTail;  // the command line after the quoted program token
  std::string outputPath;   // stdout of the launcher and the program
  std::string tracePath;    // stderr: Wine's trace lines
};

class WineRun {
 public:
  explicit WineRun(const RunOptions& options);
  ~WineRun();  // kills the program if it still runs
  WineRun(WineRun&&) = default;

  Clock::time_point Started() const { return started_; }
  // True once the program has ended by itself or was killed.
  bool Ended();
  // The program's exit code once it ended within the time-out.
  std::optional<int> WaitEnded(std::chrono::milliseconds timeout);
  // Kills the program (by the pid of its process) and waits for the launcher.
  void Kill();
  std::string Output() const;
  std::string Trace() const;
  // The program's own process (not the launcher's), -1 when there is none.
  pid_t ProgramPid() const;

 private:
  RunOptions options_;
  Process launcher_;
  Clock::time_point started_;
};

}  // namespace e2e
