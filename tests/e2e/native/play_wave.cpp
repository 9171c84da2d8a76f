// Plays a wave file through the hack's player and stays for a while, so a
// test can check what reached the sound device: play_wave FILE MILLISECONDS.
// Exits 1 when the file is not played, 2 on a usage error; prints nothing.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "desktop/sound/WavePlayer.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  desktop::sound::WavePlayer player;
  if (!player.Play(argv[1])) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
  return 0;  // the player stops what is left
}
