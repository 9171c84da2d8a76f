#include "desktop/x11/ProcessEnd.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace desktop::x11 {

void ProcessEnd::Exit(int code) {
  sound_.Stop();
  _exit(code);
}

void ProcessEnd::DieBy(int signal) {
  sound_.StopWithoutWaiting();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);  // pending while blocked; delivered by the unblocking
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);  // the shell's code for it, should the signal not end us
}

}  // namespace desktop::x11
