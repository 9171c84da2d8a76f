#pragma once
// Where the samples of a RIFF/WAVE file are and how they are laid out, read
// from the file's bytes.
#include <cstddef>
#include <optional>
#include <string_view>

namespace desktop::sound {

// Little-endian samples; S24 is packed in three bytes.
enum class SampleFormat { U8, S16, S24, S32, F32 };

struct WaveSamples {
  SampleFormat format;
  unsigned channels;
  unsigned rate;        // frames per second
  unsigned frameBytes;  // one sample of every channel
  std::size_t offset;   // where the samples start in the bytes
  std::size_t size;     // whole frames only, within the bytes
};

// Beyond these a file is damaged or no chime.
constexpr unsigned kMaxChannels = 32;
constexpr unsigned kMinRate = 1000;
constexpr unsigned kMaxRate = 384000;

// The samples of a PCM or float wave (plain or extensible); nullopt when the
// bytes are no such file or hold no whole frame.
std::optional<WaveSamples> ReadWave(std::string_view bytes);

}  // namespace desktop::sound
