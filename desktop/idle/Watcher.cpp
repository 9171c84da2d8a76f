#include "desktop/idle/Watcher.h"

namespace desktop::idle {

void Watcher::Idle() {
  idle_ = true;
  StartWhenDue();
}

void Watcher::Active() {
  idle_ = false;
  used_ = false;
}

void Watcher::Inhibited(bool inhibited) {
  inhibited_ = inhibited;
  // The end of an inhibition while the session is still idle starts the saver
  // then: the user walked away during the video.
  StartWhenDue();
}

void Watcher::SourceLost() { End({1, 0}); }

void Watcher::SaverEnded() {
  running_ = false;
  // Whether a key or a fault ended it, the same idle time never starts it
  // again: a saver that cannot run would otherwise be started at once, over
  // and over. Input told before the end (a compositor tells of the key that
  // ends the saver before the saver's exit is seen) already began a new one.
  if (idle_) used_ = true;
}

void Watcher::Terminate(int signal) { End({0, signal}); }

void Watcher::StartWhenDue() {
  if (ended_ || !idle_ || used_ || inhibited_ || running_) return;
  used_ = true;
  running_ = saver_.Start();
}

void Watcher::End(Ending ending) {
  if (ended_) return;
  if (running_) saver_.Stop();
  running_ = false;
  ended_ = ending;
}

}  // namespace desktop::idle
