#pragma once
// A sound device that captures what a native program plays: ALSA's "default"
// becomes a file sink writing one wave file per opening of the device. Needs
// no sound card and no sound server.
//
//   e2e::AlsaSink sink(workDir + "/sound");      // config and captures in there
//   SpawnOptions hack;
//   hack.env = sink.Env();                       // the program's ALSA sees only the sink
//   ... run it across the hour ...
//   const auto plays = sink.Plays();             // the samples of each opening, in order
//   EXPECT_EQ(plays.size(), 1u);                 // chimed once
//   EXPECT_EQ(plays[0], WaveData(chimePath));    // sample for sample
//   sink.Clear();                                // before the next run
//
// An opening that plays nothing still counts, so Plays().size() is the number
// of times the device was opened. A capture of a program killed mid-play holds
// what arrived. NoDeviceEnv() gives a "default" device that cannot be opened,
// as on a machine without sound; StuckEnv() one that stops taking samples,
// and StuckDevice() the same device as a text for ~/.asoundrc (Wine reads
// that, beside the machine's own configuration).
#include <chrono>
#include <string>
#include <vector>

#include "Process.h"

namespace e2e {

class AlsaSink {
 public:
  explicit AlsaSink(const std::string& folder);  // made if missing; throws if unusable
  ~AlsaSink();  // closes the stuck device's pipe: end its programs first
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

  EnvVars Env() const;          // ALSA_CONFIG_PATH for a process that plays into the sink
  EnvVars NoDeviceEnv() const;  // the same, with a "default" device that does not exist
  // The same, with a "default" device writing into a pipe the sink holds open
  // and never reads: once the pipe is full, a write to the device blocks.
  EnvVars StuckEnv();
  // That device's definition of "default", to be written into an .asoundrc.
  std::string StuckDevice();
  // True once that pipe holds bytes and has taken no more for a while.
  bool WaitStuck(std::chrono::milliseconds timeout) const;
  std::vector<std::string> Plays() const;  // WaveData of each capture, oldest first
  void Clear();

 private:
  std::vector<std::string> CaptureFiles() const;

  std::string folder_;
  int stuckPipe_ = -1;  // the read end, never read
};

}  // namespace e2e
