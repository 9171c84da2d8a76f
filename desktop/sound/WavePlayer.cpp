#include "desktop/sound/WavePlayer.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/sound/SoundFile.h"
#include "desktop/sound/WaveFile.h"

namespace desktop::sound {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kLatencyUs = 100000;  // short enough that a drop is heard at once
// A device that takes nothing for this long is stuck; the chime gives up.
constexpr auto kStall = std::chrono::seconds(2);
// Past the frames the device reports queued: its own last few milliseconds.
constexpr auto kTail = std::chrono::milliseconds(30);

void Quiet(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t AlsaFormat(SampleFormat format) {
  switch (format) {
    case SampleFormat::U8:
      return SND_PCM_FORMAT_U8;
    case SampleFormat::S16:
      return SND_PCM_FORMAT_S16_LE;
    case SampleFormat::S24:
      return SND_PCM_FORMAT_S24_3LE;
    case SampleFormat::S32:
      return SND_PCM_FORMAT_S32_LE;
    case SampleFormat::F32:
      return SND_PCM_FORMAT_FLOAT_LE;
  }
  return SND_PCM_FORMAT_UNKNOWN;
}

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, PcmCloser>;

}  // namespace

// Shared by the player and the thread that plays it, so a thread let go while
// stuck in the device still owns everything it touches when it comes back.
struct WavePlayer::Playback {
  std::string bytes;
  WaveSamples wave{};
  std::atomic<bool> stop{false};
  int wake[2] = {-1, -1};  // written by RequestStop so a waiting worker returns at once
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;

  ~Playback() {
    for (int fd : wake) {
      if (fd >= 0) close(fd);
    }
  }

  void RequestStop() {
    stop = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wake[1], &byte, 1);
  }

  void Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    ended.notify_all();
  }

  bool WaitDone(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return ended.wait_for(lock, timeout, [this] { return done; });
  }

  // Waits until the device (when given) may take more, Stop is called or
  // timeout passes; false when stopping.
  bool Wait(snd_pcm_t* pcm, int timeoutMs) {
    const int count = pcm ? snd_pcm_poll_descriptors_count(pcm) : 0;
    std::vector<pollfd> fds(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
    fds[0] = {wake[0], POLLIN, 0};
    if (count > 0 &&
        snd_pcm_poll_descriptors(pcm, fds.data() + 1, static_cast<unsigned>(count)) < 0) {
      fds.resize(1);
    }
    if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) return false;
    return !stop;
  }

  // Writes every frame a period at a time and lets them play out; drops what
  // is queued when stopped.
  void Run() {
    snd_pcm_t* opened = nullptr;
    if (snd_pcm_open(&opened, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return;
    const Pcm pcm(opened);
    if (snd_pcm_set_params(pcm.get(), AlsaFormat(wave.format), SND_PCM_ACCESS_RW_INTERLEAVED,
                           wave.channels, wave.rate, 1, kLatencyUs) < 0) {
      return;
    }
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (snd_pcm_get_params(pcm.get(), &buffer, &period) < 0 || period == 0) return;
    const char* next = bytes.data() + wave.offset;
    auto left = static_cast<snd_pcm_uframes_t>(wave.size / wave.frameBytes);
    auto progress = Clock::now();
    while (left > 0) {
      if (stop || Clock::now() - progress > kStall) {
        snd_pcm_drop(pcm.get());
        return;
      }
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm.get(), next, std::min(left, period));
      if (written == -EAGAIN) {
        Wait(pcm.get(), 100);
      } else if (written < 0) {
        if (snd_pcm_recover(pcm.get(), static_cast<int>(written), 1) < 0) return;
      } else {
        next += static_cast<std::size_t>(written) * wave.frameBytes;
        left -= static_cast<snd_pcm_uframes_t>(written);
        progress = Clock::now();
      }
    }
    // A drain without blocking does not say when it is over on every plugin,
    // so the queued frames are waited out where Stop can still cut them short.
    snd_pcm_sframes_t queued = 0;
    if (snd_pcm_delay(pcm.get(), &queued) < 0 || queued < 0) queued = 0;
    snd_pcm_drain(pcm.get());
    const auto until =
        Clock::now() +
        std::min<Clock::duration>(std::chrono::microseconds(queued * 1000000LL / wave.rate) + kTail,
                                  kStall);
    while (Clock::now() < until) {
      if (!Wait(nullptr, 10)) {
        snd_pcm_drop(pcm.get());
        return;
      }
    }
  }
};

WavePlayer::WavePlayer() {
  // ALSA prints its failures to stderr; a chime that cannot sound stays silent.
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(Quiet); });
}

WavePlayer::~WavePlayer() { Stop(); }

bool WavePlayer::Play(const std::string& path) {
  Stop();
  // A device that kept an earlier sound stuck would only keep another one too.
  if (stuck_) {
    if (!stuck_->WaitDone(std::chrono::milliseconds(0))) return false;
    stuck_.reset();
  }
  std::optional<std::string> bytes = ReadSoundFile(path);
  if (!bytes) return false;
  const std::optional<WaveSamples> wave = ReadWave(*bytes);
  if (!wave) return false;
  auto playback = std::make_shared<Playback>();
  playback->bytes = std::move(*bytes);
  playback->wave = *wave;
  if (pipe2(playback->wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  try {
    worker_ = std::thread([playback] {
      playback->Run();
      playback->Finish();
    });
  } catch (const std::system_error&) {
    return false;
  }
  playback_ = std::move(playback);
  return true;
}

void WavePlayer::Stop() {
  if (!playback_) return;
  playback_->RequestStop();
  if (playback_->WaitDone(kLetGoAfter)) {
    worker_.join();  // it has finished; only its exit is left
    playback_.reset();
  } else {
    LetGo();
  }
}

void WavePlayer::StopWithoutWaiting() {
  if (!playback_) return;
  playback_->RequestStop();
  LetGo();
}

void WavePlayer::LetGo() {
  worker_.detach();
  stuck_ = std::move(playback_);
}

}  // namespace desktop::sound
