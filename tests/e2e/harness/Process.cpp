/*
 * Starts and reaps child processes, and finds other processes by reading /proc. A Process spawns
 * in its constructor; Exited polls waitpid and has Reaped store the result, and WaitExit, Signal
 * and Kill go through Exited, so a pid already reaped is not signalled or waited for again.
 * RunToEnd and RunCommand wrap one such child from start to end. The remaining functions keep no
 * state: they filter the pids in /proc by environment, then by arguments.
 */
#include "Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include "Files.h"
#include "Wait.h"

extern char** environ;

namespace e2e {

namespace {

// This process's variables with the overrides laid on top; the map leaves one entry for a name, so
// the child cannot see both an old and a new value.
std::vector<std::string> MergedEnvironment(const EnvVars& overrides) {
  EnvVars merged;
  for (char** entry = environ; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals) merged[std::string(static_cast<const char*>(*entry), equals)] = equals + 1;
  }
  for (const auto& [name, value] : overrides) merged[name] = value;
  std::vector<std::string> result;
  for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into texts, which must stay alive and unchanged while they are used. The null
// at the end is how the spawn call finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The shell's convention: exit(3) gives 3, SIGKILL (9) gives 137.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Empty parts between two NULs are kept, since an argument may be empty, while the NUL at the end
// adds none: "a\0\0b\0" gives "a", "" and "b".
std::vector<std::string> SplitNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

Process::Process(const SpawnOptions& options) {
  if (options.argv.empty()) throw std::runtime_error("spawn: no program");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty stdin, so a child that reads gets the end of input and does not wait on the test's
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // stdout and stderr are opened apart even when both name one file, as RunCommand does. O_APPEND
  // sends each write to the file's end, where two separate offsets would overwrite each other. An
  // existing file is added to, not emptied.
  posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, options.stderrPath.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<std::string> args = options.argv;
  std::vector<std::string> env = MergedEnvironment(options.env);
  // PATH lookup must use the child's PATH when the caller replaces it.
  std::string program = args[0];
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(env);
  const int error = posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argPointers.data(),
                                 envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("spawn " + program + ": " + std::strerror(error));
  }
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), status_(other.status_), killedBy_(other.killedBy_) {
  // One owner for a pid: the emptied source's destructor finds nothing to kill.
  other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The child held so far is killed and reaped first, or nobody would be left to wait for it.
    Kill();
    pid_ = other.pid_;
    status_ = other.status_;
    killedBy_ = other.killedBy_;
    other.pid_ = -1;
  }
  return *this;
}

Process::~Process() { Kill(); }

void Process::Reaped(int status) {
  status_ = DecodeStatus(status);
  if (WIFSIGNALED(status)) killedBy_ = WTERMSIG(status);
}

bool Process::Exited() {
  if (pid_ <= 0) return true;
  // waitpid gives a status once, so after the first time the stored one answers.
  if (status_) return true;
  int status = 0;
  const pid_t result = waitpid(pid_, &status, WNOHANG);
  if (result == pid_) {
    Reaped(status);
    return true;
  }
  // 0 means still running. An error means there is no such child to wait for, which counts as
  // ended although status_ stays empty.
  return result < 0;
}

// Empty on a time-out, and also for a Process that holds no status, such as one never started.
std::optional<int> Process::WaitExit(std::chrono::milliseconds timeout) {
  if (!WaitUntil([&] { return Exited(); }, timeout, std::chrono::milliseconds(5))) return {};
  return status_;
}

void Process::Signal(int signal) {
  if (pid_ > 0 && !Exited()) ::kill(pid_, signal);
}

void Process::Kill() {
  if (pid_ <= 0 || Exited()) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  // Waits without a time-out, as SIGKILL can be neither caught nor ignored.
  if (waitpid(pid_, &status, 0) == pid_) Reaped(status);
}

int RunToEnd(const SpawnOptions& options, std::chrono::milliseconds timeout) {
  Process process(options);
  if (auto status = process.WaitExit(timeout)) return *status;
  process.Kill();
  throw std::runtime_error("timed out: " + options.argv[0] +
                           (options.argv.size() > 1 ? " " + options.argv[1] : ""));
}

int RunCommand(std::vector<std::string> argv, const std::string& output) {
  SpawnOptions options;
  options.argv = std::move(argv);
  options.stdoutPath = output;
  options.stderrPath = output;
  return RunToEnd(options, std::chrono::seconds(20));
}

std::vector<pid_t> ProcessesWhere(const std::function<bool(pid_t)>& picked) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == getpid()) continue;
    if (picked(static_cast<pid_t>(pid))) found.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

// Sees the environment a process was started with; a variable it set itself later does not show in
// /proc.
std::vector<pid_t> ProcessesWithEnv(const std::string& name, const std::string& value) {
  const std::string wanted = name + "=" + value;
  return ProcessesWhere([&](pid_t pid) {
    for (const auto& variable :
         SplitNul(ReadProcFile("/proc/" + std::to_string(pid) + "/environ"))) {
      if (variable == wanted) return true;
    }
    return false;
  });
}

std::vector<std::string> ProcessArgs(pid_t pid) {
  return SplitNul(ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline"));
}

bool Running(pid_t pid) {
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  // "pid (comm) S ...": the state follows the last ')', as comm may hold one.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

std::vector<pid_t> LiveOnDisplay(const std::string& display, const std::string& program) {
  std::vector<pid_t> found;
  // For ":1" this looks for DISPLAY=:1 and then DISPLAY=:1.0, so display is passed without a
  // screen number.
  for (const std::string& name : {display, display + ".0"}) {
    for (pid_t pid : ProcessesWithEnv("DISPLAY", name)) {
      const auto args = ProcessArgs(pid);
      if (!args.empty() && args[0] == program && Running(pid)) found.push_back(pid);
    }
  }
  return found;
}

std::vector<pid_t> SaversOn(const std::string& display, const std::string& program) {
  std::vector<pid_t> found;
  for (pid_t pid : LiveOnDisplay(display, program)) {
    const auto args = ProcessArgs(pid);
    // The option must be the first argument; one further along does not count.
    if (args.size() >= 2 && args[1] == "--saver") found.push_back(pid);
  }
  return found;
}

}  // namespace e2e
