// The wave reader on crafted files: what it plays and what it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/sound/WaveFile.h"
#include "tests/sound/WaveBytes.h"

namespace {

using desktop::sound::ReadWave;
using desktop::sound::SampleFormat;
using desktop::sound::WaveSamples;
using namespace wave_bytes;

// Takes 24 bytes in the file, an 8-byte chunk header and a 16-byte body. After the 12-byte RIFF
// header, and followed by the 8-byte header of the data chunk, it puts the first sample at 12 + 24
// + 8 = 44.
const std::string kPcm16 = Chunk("fmt ", FmtBody(1, 1, 22050, 16));
const std::string kStereo16 = Chunk("fmt ", FmtBody(1, 2, 44100, 16));

struct Accepted {
  const char* name;
  std::string bytes;
  // In order: format, channels, rate, bytes per frame, byte offset of the first sample, and bytes
  // of samples in whole frames.
  WaveSamples expected;
};

// Expected offsets are sums of chunk sizes. With the odd chunks, LIST takes 8 + 3 + 1 padding
// byte, fmt 24 and fact 8 + 5 + 1, so the samples start at 12 + 12 + 24 + 14 + 8 = 70. An
// extensible fmt body of 40 bytes gives 12 + 48 + 8 = 68. A declared size beyond the end yields
// what is there, cut to frames: 103 bytes at 4 per frame give 100.
TEST(WaveFile, ReadsWhereTheSamplesAreAndTheirLayout) {
  // 120 is a multiple of every frame size in the table (2, 4, 6, 8 and 12 bytes), so a smaller
  // expected size comes from a case that shortens the data.
  const std::string samples = Samples(120);
  const Accepted cases[] = {
      {"16-bit mono",
       Riff(kPcm16 + Chunk("data", samples)),
       {SampleFormat::S16, 1, 22050, 2, 44, 120}},
      {"8-bit stereo", Wave(1, 2, 8000, 8, samples), {SampleFormat::U8, 2, 8000, 2, 44, 120}},
      {"24-bit packed stereo",
       Wave(1, 2, 48000, 24, samples),
       {SampleFormat::S24, 2, 48000, 6, 44, 120}},
      {"32-bit integer", Wave(1, 1, 96000, 32, samples), {SampleFormat::S32, 1, 96000, 4, 44, 120}},
      {"32-bit float stereo",
       Wave(3, 2, 44100, 32, samples),
       {SampleFormat::F32, 2, 44100, 8, 44, 120}},
      {"six channels", Wave(1, 6, 48000, 16, samples), {SampleFormat::S16, 6, 48000, 12, 44, 120}},
      {"extensible, 24 valid bits in 32",
       Riff(Chunk("fmt ", ExtensibleBody(1, 2, 48000, 32, 24)) + Chunk("data", samples)),
       {SampleFormat::S32, 2, 48000, 8, 68, 120}},
      {"extensible float",
       Riff(Chunk("fmt ", ExtensibleBody(3, 1, 44100, 32, 32)) + Chunk("data", samples)),
       {SampleFormat::F32, 1, 44100, 4, 68, 120}},
      {"fmt with an extra size field",
       Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16) + Le(0, 2)) + Chunk("data", samples)),
       {SampleFormat::S16, 1, 22050, 2, 46, 120}},
      {"unknown chunks of odd length skipped with their padding",
       Riff(Chunk("LIST", "abc") + kPcm16 + Chunk("fact", "12345") + Chunk("data", samples)),
       {SampleFormat::S16, 1, 22050, 2, 70, 120}},
      {"data before fmt",
       Riff(Chunk("data", samples) + kPcm16),
       {SampleFormat::S16, 1, 22050, 2, 20, 120}},
      {"chunks after data ignored",
       Riff(kPcm16 + Chunk("data", samples) + Chunk("LIST", "x")),
       {SampleFormat::S16, 1, 22050, 2, 44, 120}},
      {"wrong RIFF size",
       "RIFF" + Le(0, 4) + "WAVE" + kPcm16 + Chunk("data", samples),
       {SampleFormat::S16, 1, 22050, 2, 44, 120}},
      {"data longer than the file: clamped to whole frames",
       Riff(kStereo16 + RawChunk("data", samples.substr(0, 103), 1000)),
       {SampleFormat::S16, 2, 44100, 4, 44, 100}},
      {"data of unknown length (streamed)",
       Riff(kStereo16 + RawChunk("data", samples, 0xFFFFFFFF)),
       {SampleFormat::S16, 2, 44100, 4, 44, 120}},
      {"odd data length: the last partial frame dropped",
       Riff(kPcm16 + Chunk("data", samples.substr(0, 7))),
       {SampleFormat::S16, 1, 22050, 2, 44, 6}},
  };
  for (const Accepted& c : cases) {
    const std::optional<WaveSamples> got = ReadWave(c.bytes);
    // Ends the test at the first refused case, since the lines below dereference the result.
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->format, c.expected.format) << c.name;
    EXPECT_EQ(got->channels, c.expected.channels) << c.name;
    EXPECT_EQ(got->rate, c.expected.rate) << c.name;
    EXPECT_EQ(got->frameBytes, c.expected.frameBytes) << c.name;
    EXPECT_EQ(got->offset, c.expected.offset) << c.name;
    EXPECT_EQ(got->size, c.expected.size) << c.name;
  }
}

TEST(WaveFile, RefusesWhatIsNoPlayableWave) {
  const std::string data = Chunk("data", Samples(64));
  const std::string unknownGuid = [] {
    std::string body = ExtensibleBody(1, 1, 22050, 16, 16);
    // The sub-format GUID fills bytes 24 to 39 of the body. Changing its last byte leaves the
    // format tag at its start intact, so comparing the tag alone would not be enough to refuse
    // this.
    body[39] = 'x';
    return body;
  }();
  // The body keeps its full 40 bytes, so the refusal has to come from the declared extension size
  // and not from missing bytes.
  const std::string shortExtension = [] {
    std::string body = ExtensibleBody(1, 1, 22050, 16, 16);
    body[16] = 10;  // cbSize below the extension's 22 bytes
    return body;
  }();
  // 33 channels of 16 bits take 66 bytes, so that row holds one complete frame and is refused for
  // its channel count. Stereo at 16 bits needs a block align of 4, which the stated 2 contradicts.
  // Three bytes in that same layout fall short of one frame and leave nothing to play.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than a header", "RIFF\x04\x00\x00\x00WAV"},
      {"not RIFF", "RIFX" + Riff(kPcm16 + data).substr(4)},
      {"not WAVE", "RIFF" + Le(100, 4) + "AVI " + kPcm16 + data},
      {"no fmt", Riff(Chunk("LIST", "abcd") + data)},
      {"no data", Riff(kPcm16 + Chunk("LIST", "abcd"))},
      {"header only", Riff("")},
      {"fmt too short", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16).substr(0, 14)) + data)},
      {"fmt cut off by the end",
       Riff(RawChunk("fmt ", FmtBody(1, 1, 22050, 16).substr(0, 10), 16))},
      {"absurd fmt size", Riff(RawChunk("fmt ", FmtBody(1, 1, 22050, 16), 0xFFFFFFF0) + data)},
      {"an unknown chunk running past the end hides fmt",
       Riff(RawChunk("LIST", "ab", 0x7FFFFFFF) + kPcm16 + data)},
      {"zero channels", Riff(Chunk("fmt ", FmtBody(1, 0, 22050, 16, 2)) + data)},
      {"too many channels", Wave(1, 33, 22050, 16, Samples(66))},
      {"block align inconsistent", Riff(Chunk("fmt ", FmtBody(1, 2, 22050, 16, 2)) + data)},
      {"12-bit samples", Wave(1, 1, 22050, 12, Samples(64))},
      {"64-bit float", Wave(3, 1, 22050, 64, Samples(64))},
      {"8-bit float", Wave(3, 1, 22050, 8, Samples(64))},
      {"ADPCM", Wave(2, 1, 22050, 16, Samples(64))},
      {"extensible of an unknown sub-format", Riff(Chunk("fmt ", unknownGuid) + data)},
      {"extensible with a short extension", Riff(Chunk("fmt ", shortExtension) + data)},
      {"extensible fmt without its extension",
       Riff(Chunk("fmt ", ExtensibleBody(1, 1, 22050, 16, 16).substr(0, 24)) + data)},
      {"extensible of an unknown tag in the GUID",
       Riff(Chunk("fmt ", ExtensibleBody(2, 1, 22050, 16, 16)) + data)},
      {"more valid bits than the container",
       Riff(Chunk("fmt ", ExtensibleBody(1, 1, 22050, 16, 24)) + data)},
      {"rate zero", Wave(1, 1, 0, 16, Samples(64))},
      {"rate below 1 kHz", Wave(1, 1, 999, 16, Samples(64))},
      {"rate above 384 kHz", Wave(1, 1, 384001, 16, Samples(64))},
      {"empty data", Riff(kPcm16 + Chunk("data", ""))},
      {"less than one frame", Wave(1, 2, 22050, 16, Samples(3))},
      {"data declared but none there", Riff(kPcm16 + RawChunk("data", "", 1000))},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadWave(c.bytes)) << c.name;
}

TEST(WaveFile, RatesAndChannelsAtTheirLimitsPlay) {
  // Both ends of the rate range are inclusive. Four bytes are two 16-bit mono frames, so the data
  // gives no ground for refusal.
  EXPECT_TRUE(ReadWave(Wave(1, 1, desktop::sound::kMinRate, 16, Samples(4))));
  EXPECT_TRUE(ReadWave(Wave(1, 1, desktop::sound::kMaxRate, 16, Samples(4))));
  // At 8 bits a frame has one byte per channel, so 32 bytes fill a frame for a limit of up to 32;
  // a higher limit would need more samples here.
  EXPECT_TRUE(ReadWave(Wave(1, desktop::sound::kMaxChannels, 22050, 8, Samples(32))));
}

}  // namespace
