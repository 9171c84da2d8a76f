#pragma once
// The chime's sound: a wave file played in the background on ALSA's "default"
// device, which reaches PipeWire, PulseAudio or the card itself through their
// ALSA plugins. Failures are silent, as sndPlaySoundA's are. Call from one
// thread.
//
// No call waits long for the sound: a device that stops taking samples (a
// pipe nobody reads, a hung network file) can hold the sound's thread in a
// write for ever, so that thread is waited for a moment at most and then let
// go. It owns what it uses, and the kernel closes the device at exit.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace desktop::sound {

class WavePlayer {  // plays one wave file at a time on the default sound device
 public:
  // How long Play, Stop and the destructor wait for a sound told to stop.
  static constexpr std::chrono::milliseconds kLetGoAfter{1000};

  WavePlayer();
  ~WavePlayer();  // stops, as Stop does
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Stops what played and starts this file; false when it is no readable,
  // playable wave file, or while a sound let go is still stuck in the device
  // (a missing device only shows as silence).
  bool Play(const std::string& path);
  // Stops, with nothing left sounding on a device that takes samples; safe to
  // call any time.
  void Stop();
  // Tells the sound to stop and returns without waiting: for an end of the
  // process that follows at once.
  void StopWithoutWaiting();

 private:
  struct Playback;
  void LetGo();

  std::shared_ptr<Playback> playback_;  // shared with its thread, which may outlive the player
  std::thread worker_;
  std::shared_ptr<Playback> stuck_;  // the last sound let go before it ended
};

}  // namespace desktop::sound
