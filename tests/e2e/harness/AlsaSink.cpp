#include "AlsaSink.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "Files.h"
#include "Wave.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

constexpr char kCapture[] = "capture.wav";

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

EnvVars AlsaSink::Env() const { return {{"ALSA_CONFIG_PATH", folder_ + "/sink.conf"}}; }

EnvVars AlsaSink::NoDeviceEnv() const { return {{"ALSA_CONFIG_PATH", folder_ + "/nodevice.conf"}}; }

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
