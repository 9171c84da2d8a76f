#pragma once
// The chime's sound: a wave file played in the background on ALSA's "default"
// device, which reaches PipeWire, PulseAudio or the card itself through their
// ALSA plugins. Failures are silent, as sndPlaySoundA's are. Call from one
// thread.
#include <memory>
#include <string>

namespace desktop::x11 {

class WavePlayer {  // plays one wave file at a time on the default sound device
 public:
  WavePlayer();
  ~WavePlayer();  // stops and joins
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Stops what played and starts this file; false when it is no readable,
  // playable wave file (a missing device only shows as silence).
  bool Play(const std::string& path);
  // Stops at once, with nothing left sounding; safe to call any time.
  void Stop();

 private:
  struct Playback;
  std::unique_ptr<Playback> playback_;
};

}  // namespace desktop::x11
