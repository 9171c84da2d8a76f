/*
 * Walks a wave file's RIFF chunks to pull out the sample bytes, and has sox synthesize tones to
 * play. A malformed file yields an empty string, while a failed sox run throws.
 */
#include "Wave.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Files.h"
#include "Process.h"

namespace e2e {

namespace {

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended, which
  // would set all the higher bits of the result.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

std::string WaveData(const std::string& path) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return "";
  }
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = Le32(bytes, at + 4);
    if (bytes.compare(at, 4, "data") == 0) {
      // A capture still being written may declare more than it holds yet.
      return bytes.substr(at + 8, std::min<std::size_t>(size, bytes.size() - at - 8));
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 moves on by 8
    // + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return "";
}

void MakeTone(const std::string& path, double seconds, int hertz) {
  SpawnOptions sox;
  sox.argv = {"sox",
              "-n",
              "-r",
              "22050",
              "-c",
              "1",
              "-b",
              "16",
              path,
              "synth",
              std::to_string(seconds),
              "sine",
              std::to_string(hertz)};
  if (RunToEnd(sox, std::chrono::seconds(30)) != 0) throw std::runtime_error("sox failed");
}

}  // namespace e2e
