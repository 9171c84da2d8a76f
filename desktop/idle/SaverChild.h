#pragma once
// The saver as a child process: the hack beside the watcher, run with --saver.
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "desktop/idle/Watcher.h"

namespace desktop::idle {

class SaverChild : public SaverProcess {
 public:
  // args: after the program's name (--saver and what it passes on). The child
  // starts with the signal mask `childMask`, the one the watcher was given.
  SaverChild(std::vector<std::string> args, const sigset_t& childMask);
  ~SaverChild() override;
  SaverChild(const SaverChild&) = delete;
  SaverChild& operator=(const SaverChild&) = delete;

  bool Start() override;
  // SIGTERM, and SIGKILL if it is still there after kStopWait; reaped.
  void Stop() override;
  // After SIGCHLD: whether our child has ended (it is reaped then).
  bool Reaped();

 private:
  std::vector<std::string> args_;
  sigset_t childMask_;
  pid_t pid_ = 0;
};

}  // namespace desktop::idle
