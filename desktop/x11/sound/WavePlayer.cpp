// Stand-in: no sound library yet, so nothing is played.
#include "desktop/x11/WavePlayer.h"

namespace desktop::x11 {

WavePlayer::WavePlayer() = default;
WavePlayer::~WavePlayer() = default;

bool WavePlayer::Play(const std::string& path) {
  (void)path;
  return false;
}

void WavePlayer::Stop() {}

}  // namespace desktop::x11
