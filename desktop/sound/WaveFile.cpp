#include "desktop/sound/WaveFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace desktop::sound {

namespace {

constexpr unsigned kPcm = 1;
constexpr unsigned kFloat = 3;
constexpr unsigned kExtensible = 0xFFFE;
// The sub-format GUID of an extensible file after its two-byte format tag.
constexpr std::string_view kGuidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71",
                                     14);

std::uint32_t Le(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

std::optional<SampleFormat> FormatOf(unsigned tag, unsigned bits) {
  if (tag == kFloat) return bits == 32 ? std::optional(SampleFormat::F32) : std::nullopt;
  if (tag != kPcm) return std::nullopt;
  switch (bits) {
    case 8:
      return SampleFormat::U8;
    case 16:
      return SampleFormat::S16;
    case 24:
      return SampleFormat::S24;
    case 32:
      return SampleFormat::S32;
    default:
      return std::nullopt;
  }
}

// The layout a "fmt " chunk's body describes; offset and size stay unset.
std::optional<WaveSamples> ReadFormat(std::string_view fmt) {
  if (fmt.size() < 16) return std::nullopt;
  unsigned tag = Le(fmt, 0, 2);
  const unsigned channels = Le(fmt, 2, 2);
  const unsigned rate = Le(fmt, 4, 4);
  const unsigned blockAlign = Le(fmt, 12, 2);
  const unsigned bits = Le(fmt, 14, 2);
  if (tag == kExtensible) {
    if (fmt.size() < 40 || Le(fmt, 16, 2) < 22 || fmt.substr(26, 14) != kGuidTail) {
      return std::nullopt;
    }
    if (Le(fmt, 18, 2) > bits) return std::nullopt;  // more valid bits than the container
    tag = Le(fmt, 24, 2);
  }
  const std::optional<SampleFormat> format = FormatOf(tag, bits);
  if (!format || channels == 0 || channels > kMaxChannels) return std::nullopt;
  if (rate < kMinRate || rate > kMaxRate || blockAlign != channels * (bits / 8)) {
    return std::nullopt;
  }
  return WaveSamples{*format, channels, rate, blockAlign, 0, 0};
}

}  // namespace

std::optional<WaveSamples> ReadWave(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  std::optional<WaveSamples> wave;
  bool haveData = false;
  std::size_t dataAt = 0, dataSize = 0;
  // The RIFF size is often wrong in the wild; the chunks are walked to the end of the bytes.
  std::size_t at = 12;
  while (bytes.size() - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t size = Le(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    const std::size_t available = bytes.size() - body;
    if (id == "fmt " && !wave) {
      if (size > available) return std::nullopt;
      wave = ReadFormat(bytes.substr(body, size));
      if (!wave) return std::nullopt;
    } else if (id == "data" && !haveData) {
      haveData = true;
      dataAt = body;
      dataSize = std::min(size, available);  // a truncated file plays what it has
    }
    if (size >= available) break;
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  if (!wave || !haveData) return std::nullopt;
  wave->offset = dataAt;
  wave->size = dataSize - dataSize % wave->frameBytes;
  if (wave->size == 0) return std::nullopt;
  return wave;
}

}  // namespace desktop::sound
