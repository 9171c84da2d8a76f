#pragma once
// A named pipe as the file an ALSA file sink writes to, read at a pace the
// test sets, so playback lasts as long as the test needs to stop or replace
// it, or not read at all, so that the device's writes block. A stream ends
// when the device is closed; a device opened again before the pipe was read
// empty continues the same stream.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sound_test {

class FifoSink {
 public:
  explicit FifoSink(std::string path);  // makes the pipe and starts reading
  ~FifoSink();                          // stops reading; the device must be closed by then
  FifoSink(const FifoSink&) = delete;
  FifoSink& operator=(const FifoSink&) = delete;

  // Bytes taken every 10 ms; 0 takes them as fast as they come.
  void SetPace(std::size_t bytesPerTick);
  // Takes nothing until the next SetPace: the pipe fills and the writer blocks.
  void Hold();
  // True once the pipe of the open stream is full, so that its writer blocks.
  bool WaitFull(std::chrono::milliseconds timeout);
  // The streams ended so far, once there are count of them or timeout passed.
  std::vector<std::string> WaitStreams(std::size_t count, std::chrono::milliseconds timeout);
  // The ended streams in one, once they end with tail or timeout passed.
  std::string WaitEndingWith(const std::string& tail, std::chrono::milliseconds timeout);
  // True once the open stream has delivered at least bytes.
  bool WaitBytes(std::size_t bytes, std::chrono::milliseconds timeout);

 private:
  void Read();
  std::string Joined() const;

  std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> streams_;
  std::string current_;
  std::size_t pace_ = 0;
  bool held_ = false;
  int fd_ = -1;  // the open stream's end of the pipe
  bool stopping_ = false;
  std::thread reader_;
};

}  // namespace sound_test
