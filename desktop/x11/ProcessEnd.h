#pragma once
// How the program ends on X: at once, no destructor run, the sound told to
// stop first. The window ends it when its host is done with it or the
// connection is gone, the services when the form calls End, the event loop on
// SIGTERM and SIGINT.
#include "desktop/sound/WavePlayer.h"

namespace desktop::x11 {

class ProcessEnd {
 public:
  explicit ProcessEnd(sound::WavePlayer& sound) : sound_(sound) {}

  // Stops the sound, waiting for it a moment at most, and ends the process
  // with code.
  [[noreturn]] void Exit(int code);
  // Tells the sound to stop and dies by signal without waiting, so that the
  // parent sees the status it expects of a program that caught it.
  [[noreturn]] void DieBy(int signal);

 private:
  sound::WavePlayer& sound_;
};

}  // namespace desktop::x11
