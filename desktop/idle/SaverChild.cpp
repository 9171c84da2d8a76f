#include "desktop/idle/SaverChild.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "desktop/idle/ProgramPath.h"

namespace desktop::idle {

namespace {

// The saver ends within milliseconds of SIGTERM; one stuck in a device or a
// dead display's connection gets this long before SIGKILL.
constexpr std::chrono::milliseconds kStopWait{3000};

}  // namespace

SaverChild::SaverChild(std::vector<std::string> args, const sigset_t& childMask)
    : args_(std::move(args)), childMask_(childMask) {}

SaverChild::~SaverChild() {
  if (pid_ > 0) Stop();
}

bool SaverChild::Start() {
  if (pid_ > 0) return true;
  // By its path, so that a process list shows it as the user's own command.
  const std::string saver = ProgramBesideThis(kSaverProgram);
  if (saver.empty()) {
    std::fprintf(stderr, "binaryledclock: cannot find the saver\n");
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(saver.c_str()));
  for (std::string& arg : args_) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t watcher = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "binaryledclock: cannot start the saver\n");
    return false;
  }
  if (pid == 0) {
    // The saver goes with the watcher however the watcher ends, SIGKILL
    // included. By SIGKILL, as nobody is left to follow a SIGTERM up; the saver
    // grabs nothing, so the server and the kernel free what it holds. A watcher
    // gone before the prctl shows in the parent's pid after it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != watcher) _exit(127);
    sigprocmask(SIG_SETMASK, &childMask_, nullptr);
    execv(saver.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
  return true;
}

void SaverChild::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // SIGCHLD is blocked for the watcher's signalfd, so it can be waited for here.
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  while (!Reaped()) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
      pid_ = 0;
      return;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait = {static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
    sigtimedwait(&child, nullptr, &wait);
  }
}

bool SaverChild::Reaped() {
  if (pid_ <= 0) return false;
  const pid_t ended = waitpid(pid_, nullptr, WNOHANG);
  if (ended == 0) return false;
  if (ended < 0 && errno == EINTR) return false;
  pid_ = 0;  // ended, or not ours to wait for any more
  return true;
}

}  // namespace desktop::idle
