#include "AlsaSink.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "Files.h"
#include "Wait.h"
#include "Wave.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

constexpr char kCapture[] = "capture.wav";
constexpr char kStuckPipe[] = "stuck.pipe";

}  // namespace

AlsaSink::AlsaSink(const std::string& folder) : folder_(fs::absolute(folder).string()) {
  // The file plugin reads '%' as a field and a leading '|' as a command.
  if (folder_.find_first_of("\"\\%") != std::string::npos) {
    throw std::runtime_error("AlsaSink: unusable folder name " + folder_);
  }
  fs::create_directories(folder_);
  // The sink replaces the whole configuration, so nothing on this machine takes part.
  // Without truncation each opening writes a file of its own: capture.wav, then .0001, ...
  WriteFile(folder_ + "/sink.conf", "pcm.!default { type file; slave.pcm { type null }; file \"" +
                                        folder_ + "/" + kCapture +
                                        "\"; format \"wav\"; truncate false }\n");
  WriteFile(folder_ + "/nodevice.conf", "pcm.!default { type hw; card \"NoSuchCard\" }\n");
}

AlsaSink::~AlsaSink() {
  if (stuckPipe_ >= 0) close(stuckPipe_);
}

EnvVars AlsaSink::Env() const { return {{"ALSA_CONFIG_PATH", folder_ + "/sink.conf"}}; }

EnvVars AlsaSink::NoDeviceEnv() const { return {{"ALSA_CONFIG_PATH", folder_ + "/nodevice.conf"}}; }

std::string AlsaSink::StuckDevice() {
  const std::string pipe = folder_ + "/" + kStuckPipe;
  if (stuckPipe_ < 0) {
    if (mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("AlsaSink: mkfifo " + pipe);
    // Open for reading, so the device's opening goes through; never read.
    stuckPipe_ = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (stuckPipe_ < 0) throw std::runtime_error("AlsaSink: cannot open " + pipe);
  }
  return "pcm.!default { type file; slave.pcm { type null }; file \"" + pipe +
         "\"; format \"raw\" }\n";
}

EnvVars AlsaSink::StuckEnv() {
  const std::string config = folder_ + "/stuck.conf";
  if (!FileExists(config)) WriteFile(config, StuckDevice());
  return {{"ALSA_CONFIG_PATH", config}};
}

bool AlsaSink::WaitStuck(std::chrono::milliseconds timeout) const {
  // How full a pipe gets depends on the sizes of the writes, so "full" is a
  // pipe that has bytes and took no more for a while.
  constexpr auto kStill = std::chrono::milliseconds(300);
  int last = -1;
  auto changed = Clock::now();
  return WaitUntil(
      [&] {
        int queued = -1;
        if (stuckPipe_ < 0 || ioctl(stuckPipe_, FIONREAD, &queued) != 0) return false;
        if (queued != last) {
          last = queued;
          changed = Clock::now();
        }
        return queued > 0 && Clock::now() - changed >= kStill;
      },
      timeout);
}

std::vector<std::string> AlsaSink::CaptureFiles() const {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kCapture, 0) == 0) files.push_back(entry.path().string());
  }
  // "capture.wav" sorts before "capture.wav.0001": the names give the order.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> AlsaSink::Plays() const {
  std::vector<std::string> plays;
  for (const std::string& file : CaptureFiles()) plays.push_back(WaveData(file));
  return plays;
}

void AlsaSink::Clear() {
  for (const std::string& file : CaptureFiles()) fs::remove(file);
}

}  // namespace e2e
