// The player against an ALSA file sink whose file is a named pipe: what
// reaches the device is the file's samples, Stop and a new Play cut the sound
// short, a device that takes nothing more holds up no call for long, and
// files that are no wave play nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/sound/WavePlayer.h"
#include "tests/sound/FifoSink.h"
#include "tests/sound/WaveBytes.h"

namespace {

namespace fs = std::filesystem;
using desktop::sound::WavePlayer;
using namespace wave_bytes;
using std::chrono::milliseconds;
using std::chrono::seconds;

// 4 s of CD-quality stereo: far longer than any test waits when paced.
const std::string kLong = Samples(4 * 44100 * 4, 7);
constexpr std::size_t kPace = 4096;  // 400 KB/s: the long file would take 1.8 s

// Polls until done() says so or timeout passes.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

class Player : public ::testing::Test {
 protected:
  // One device for the process: ALSA reads its configuration once.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "blc-player-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    std::ofstream(*dir_ / "asound.conf")
        << "pcm.!default { type file; slave.pcm { type null }; file \""
        << (*dir_ / "device").string() << "\"; format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", (*dir_ / "asound.conf").c_str(), 1);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }

  void SetUp() override { sink_ = std::make_unique<sound_test::FifoSink>(Path("device")); }
  void TearDown() override {
    player_.reset();  // the device closes before its pipe goes
    sink_.reset();
  }

  static std::string Path(const std::string& name) { return (*dir_ / name).string(); }
  static std::string Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  // The long file plays until a few of its bytes have reached the device.
  void StartLong() {
    sink_->SetPace(kPace);
    ASSERT_TRUE(player_->Play(Put("long.wav", Wave(1, 2, 44100, 16, kLong))));
    ASSERT_TRUE(sink_->WaitBytes(2 * kPace, seconds(10)));
  }
  // The long file plays into a device that stops taking samples: the sound's
  // thread is stuck in a write.
  void StartStuck() {
    sink_->Hold();
    ASSERT_TRUE(player_->Play(Put("long.wav", Wave(1, 2, 44100, 16, kLong))));
    ASSERT_TRUE(sink_->WaitFull(seconds(10)));
  }
  // A stream cut short: a true beginning of the long file, nowhere near its end.
  static void ExpectCutShort(const std::string& stream, const std::string& what) {
    EXPECT_LT(stream.size(), kLong.size() / 2) << what;
    EXPECT_EQ(stream, kLong.substr(0, stream.size())) << what;
  }

  static fs::path* dir_;
  std::unique_ptr<sound_test::FifoSink> sink_;
  std::unique_ptr<WavePlayer> player_ = std::make_unique<WavePlayer>();
};

fs::path* Player::dir_ = nullptr;

TEST_F(Player, TheDeviceGetsTheFilesSamples) {
  const std::string samples = Samples(4800, 3);
  const struct {
    const char* name;
    std::string file;
    std::string played;
  } cases[] = {
      {"8-bit mono", Wave(1, 1, 8000, 8, samples), samples},
      {"16-bit stereo", Wave(1, 2, 44100, 16, samples), samples},
      {"24-bit packed", Wave(1, 2, 48000, 24, samples), samples},
      {"32-bit integer", Wave(1, 1, 96000, 32, samples), samples},
      {"32-bit float", Wave(3, 2, 44100, 32, samples), samples},
      {"extensible 24 in 32",
       Riff(Chunk("fmt ", ExtensibleBody(1, 2, 48000, 32, 24)) + Chunk("data", samples)), samples},
      {"truncated: whole frames up to the end",
       Riff(Chunk("fmt ", FmtBody(1, 2, 22050, 16)) +
            RawChunk("data", samples.substr(0, 1001), 1u << 20)),
       samples.substr(0, 1000)},
  };
  std::size_t played = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(player_->Play(Put("case.wav", c.file))) << c.name;
    const std::vector<std::string> streams = sink_->WaitStreams(++played, seconds(10));
    ASSERT_EQ(streams.size(), played) << c.name;
    EXPECT_EQ(streams.back(), c.played) << c.name;
  }
}

TEST_F(Player, StopsPromptlyWithNothingLeftPlaying) {
  const struct {
    const char* name;
    std::function<void(std::unique_ptr<WavePlayer>&)> end;
  } cases[] = {
      {"Stop", [](auto& player) { player->Stop(); }},
      {"the player destroyed", [](auto& player) { player.reset(); }},
      {"a Play of a missing file",
       [](auto& player) { EXPECT_FALSE(player->Play("/nonexistent")); }},
  };
  std::size_t ended = 0;
  for (const auto& c : cases) {
    if (!player_) player_ = std::make_unique<WavePlayer>();
    StartLong();
    c.end(player_);
    // The stream ends when the device is closed: nothing sounds after this.
    const std::vector<std::string> streams = sink_->WaitStreams(++ended, seconds(10));
    ASSERT_EQ(streams.size(), ended) << c.name;
    ExpectCutShort(streams.back(), c.name);
  }
  player_ = std::make_unique<WavePlayer>();
  player_->Stop();  // on a player that never played, and twice
  player_->Stop();
}

TEST_F(Player, ASecondPlayReplacesTheFirst) {
  StartLong();
  const std::string chime = Samples(2000, 5);
  ASSERT_TRUE(player_->Play(Put("chime.wav", Wave(1, 1, 22050, 16, chime))));
  // The device gets a beginning of the first, then the second whole.
  const std::string played = sink_->WaitEndingWith(chime, seconds(10));
  ASSERT_GE(played.size(), chime.size());
  EXPECT_EQ(played.substr(played.size() - chime.size()), chime);
  ExpectCutShort(played.substr(0, played.size() - chime.size()), "the first");
}

TEST_F(Player, ADeviceThatTakesNothingHoldsUpNoCall) {
  const std::string chime = Samples(2000, 5);
  const std::string chimeFile = Put("chime.wav", Wave(1, 1, 22050, 16, chime));
  const auto waited = WavePlayer::kLetGoAfter + seconds(2);  // the bound, with room for a slow run
  const struct {
    const char* name;
    std::function<void(std::unique_ptr<WavePlayer>&)> end;
    milliseconds most;
  } cases[] = {
      {"Stop", [](auto& player) { player->Stop(); }, waited},
      {"the player destroyed", [](auto& player) { player.reset(); }, waited},
      // While the device keeps the first sound, a second would only stick too.
      {"a new Play, silent", [&](auto& player) { EXPECT_FALSE(player->Play(chimeFile)); }, waited},
      {"StopWithoutWaiting", [](auto& player) { player->StopWithoutWaiting(); },
       WavePlayer::kLetGoAfter / 2},
  };
  std::size_t ended = 0;
  for (const auto& c : cases) {
    player_ = std::make_unique<WavePlayer>();
    StartStuck();
    const auto start = std::chrono::steady_clock::now();
    c.end(player_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, c.most) << c.name;
    // Taking samples again, the sound let go ends by itself and closes the
    // device, though its player may be gone.
    sink_->SetPace(0);
    const std::vector<std::string> streams = sink_->WaitStreams(++ended, seconds(10));
    ASSERT_EQ(streams.size(), ended) << c.name;
    ExpectCutShort(streams.back(), c.name);
  }
  // The device unstuck, the next chime plays whole.
  ASSERT_TRUE(player_);
  EXPECT_TRUE(WaitFor([&] { return player_->Play(chimeFile); }, seconds(5)));
  const std::vector<std::string> streams = sink_->WaitStreams(++ended, seconds(10));
  ASSERT_EQ(streams.size(), ended);
  EXPECT_EQ(streams.back(), chime);
}

TEST_F(Player, FilesThatAreNoWavePlayNothing) {
  fs::create_directories(Path("folder.wav"));
  const std::string wave = Wave(1, 1, 22050, 16, Samples(400));
  const std::string bad[] = {
      Path("missing.wav"),
      Path("folder.wav"),
      Put("text.wav", "not a wave file at all"),
      Put("header.wav", wave.substr(0, 40)),
      Put("corrupt.wav", wave.substr(0, 20) + std::string(4, '\xFF') + wave.substr(24)),
  };
  for (const std::string& path : bad) EXPECT_FALSE(player_->Play(path)) << path;
  // Had any of them opened the device, its stream would come first.
  ASSERT_TRUE(player_->Play(Put("good.wav", wave)));
  const std::vector<std::string> streams = sink_->WaitStreams(1, seconds(10));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0], Samples(400));
}

}  // namespace
