#pragma once
// Plays one wave file at a time on the default ALSA device.
#include <string>

namespace desktop::x11 {

class WavePlayer {
 public:
  WavePlayer();
  ~WavePlayer();  // stops and joins
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Starts playing and returns; stops what played. False if not played.
  bool Play(const std::string& path);
  // Stops at once; safe to call any time.
  void Stop();
};

}  // namespace desktop::x11
