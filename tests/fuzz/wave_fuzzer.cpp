// The wave reader on any bytes: what it accepts lies within the file and
// describes whole frames of a layout it supports, and the same samples in a
// plain file read back the same, also when cut short.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/sound/WaveFile.h"
#include "tests/sound/WaveBytes.h"

namespace {

using desktop::sound::SampleFormat;
using desktop::sound::WaveSamples;

// Runs the wave reader on raw bytes and stops at once if it refuses them, as a refusal is a valid
// answer. For an accepted input it checks the described layout and position, then rebuilds the
// samples as a plain file and reads that, first whole and then cut in half. Check aborts at the
// first broken rule, so later steps can rely on the earlier ones.
void Check(bool ok, const char* rule, std::size_t size) {
  if (ok) return;
  std::fprintf(stderr, "wave_fuzzer: broken rule: %s (input of %zu bytes)\n", rule, size);
  std::abort();
}

unsigned BitsOf(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
      return 8;
    case SampleFormat::S16:
      return 16;
    case SampleFormat::S24:
      return 24;
    case SampleFormat::S32:
    case SampleFormat::F32:
      return 32;
  }
  return 0;
}

// Offset and size are left out, because the rebuilt file may place its samples elsewhere and the
// cut one holds fewer.
bool SameLayout(const WaveSamples& a, const WaveSamples& b) {
  return a.format == b.format && a.channels == b.channels && a.rate == b.rate &&
         a.frameBytes == b.frameBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<WaveSamples> wave = desktop::sound::ReadWave(bytes);
  if (!wave) return 0;
  Check(wave->channels >= 1 && wave->channels <= desktop::sound::kMaxChannels, "channels", size);
  Check(wave->rate >= desktop::sound::kMinRate && wave->rate <= desktop::sound::kMaxRate, "rate",
        size);
  // Multiplying before dividing keeps this exact: 2 channels of 24 bits give 48 / 8 = 6 bytes. It
  // comes before the next check, which divides by frameBytes.
  Check(wave->frameBytes == wave->channels * BitsOf(wave->format) / 8, "frame size", size);
  Check(wave->size > 0 && wave->size % wave->frameBytes == 0, "whole frames", size);
  // The least offset is 12 bytes of RIFF header plus 8 of a chunk header. Comparing with size -
  // offset avoids a sum that could wrap, and needs offset <= size tested first.
  Check(wave->offset >= 20 && wave->offset <= size && wave->size <= size - wave->offset,
        "samples within the file", size);

  const unsigned tag = wave->format == SampleFormat::F32 ? 3 : 1;
  const std::string fmt = wave_bytes::Chunk(
      "fmt ", wave_bytes::FmtBody(tag, wave->channels, wave->rate, BitsOf(wave->format)));
  const std::string samples(bytes.substr(wave->offset, wave->size));
  const std::string plain = wave_bytes::Riff(fmt + wave_bytes::Chunk("data", samples));
  const std::optional<WaveSamples> again = desktop::sound::ReadWave(plain);
  // The offset is 44: 12 bytes of RIFF header, 24 for the "fmt " chunk and 8 for the data chunk's
  // header.
  Check(again && SameLayout(*again, *wave) && again->offset == 44 && again->size == wave->size,
        "a plain file of the same samples reads the same", size);

  // The data chunk still declares its full size after the cut. With 4-byte frames, 10 frames are
  // 40 bytes, cut to 20, so 5 frames remain; a single frame is cut to 2 bytes, none is whole, and
  // the reader must refuse the file.
  const std::size_t cut = samples.size() / 2;
  const std::size_t whole = cut - cut % wave->frameBytes;
  const std::optional<WaveSamples> shorter = desktop::sound::ReadWave(plain.substr(0, 44 + cut));
  Check(whole == 0 ? !shorter : shorter && SameLayout(*shorter, *wave) && shorter->size == whole,
        "a cut file plays its whole frames", size);
  return 0;
}
