#pragma once
// A child process started with its own environment and output files, waited
// for with time-outs and killed by its id.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using EnvVars = std::map<std::string, std::string>;

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH
  EnvVars env;                    // added to (or replacing) this process's environment
  std::string stdoutPath = "/dev/null";
  std::string stderrPath = "/dev/null";
};

class Process {
 public:
  Process() = default;
  explicit Process(const SpawnOptions& options);  // throws std::runtime_error
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();  // a child still running is killed and reaped

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  // True once the child has ended (reaps it).
  bool Exited();
  // The exit status once ended within the time-out; 128 + signal when killed.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  // The signal that ended the child, once it ended by one (not by exit(128 + n)).
  std::optional<int> KilledBy() const { return killedBy_; }
  void Signal(int signal);
  // SIGKILL and reap.
  void Kill();

 private:
  void Reaped(int status);

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::optional<int> killedBy_;
};

// Runs to the end (killed after the time-out) and gives the exit status.
int RunToEnd(const SpawnOptions& options, std::chrono::milliseconds timeout);
// A command of the test's own (chown, a host's client), its stdout and stderr
// to output, given 20 s; the exit status. Throws when it outlives them.
int RunCommand(std::vector<std::string> argv, const std::string& output = "/dev/null");

// Pids of live processes whose environment holds name=value exactly.
std::vector<pid_t> ProcessesWithEnv(const std::string& name, const std::string& value);
// The command line arguments of a live process ("" when gone).
std::vector<std::string> ProcessArgs(pid_t pid);
// Whether the process runs: not gone and not a zombie its parent has yet to
// reap (a zombie still answers kill 0; PID 1 here may never reap one).
bool Running(pid_t pid);
// Running processes of program (argv[0] as spelled) on the display: hosts
// pass DISPLAY on with or without the screen number.
std::vector<pid_t> LiveOnDisplay(const std::string& display, const std::string& program);
// Those of them started as the saver on its own, program --saver.
std::vector<pid_t> SaversOn(const std::string& display, const std::string& program);

}  // namespace e2e
