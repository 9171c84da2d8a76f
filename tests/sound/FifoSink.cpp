/*
 * A background thread opens the pipe, gathers what the writer sends into current_, and moves it to
 * streams_ when the writer closes. The test's thread sets the pace or holds the reader, and waits
 * for results on changed_. One mutex guards all the state they share, and the reader signals after
 * each read and each finished stream.
 */
#include "tests/sound/FifoSink.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace sound_test {

// mkfifo fails if the name exists, so a leftover is removed first. The thread starts last, once
// there is a pipe to open.
FifoSink::FifoSink(std::string path) : path_(std::move(path)) {
  unlink(path_.c_str());
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
  reader_ = std::thread([this] { Read(); });
}

FifoSink::~FifoSink() {
  {
    // The flag must be set before the reader is woken, or it would go back to waiting. The
    // notification frees a held reader.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // An opening of our own wakes the reader from waiting for the next stream.
  const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  // Closing the last writing end gives the reader an end of file, after which it sees stopping_
  // and returns.
  if (fd >= 0) close(fd);
  reader_.join();
  unlink(path_.c_str());
}

void FifoSink::SetPace(std::size_t bytesPerTick) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pace_ = bytesPerTick;
    held_ = false;
  }
  changed_.notify_all();
}

void FifoSink::Hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

bool FifoSink::WaitFull(std::chrono::milliseconds timeout) {
  // How full a pipe gets depends on the sizes of the writes, so "full" is a
  // pipe that has bytes and took no more for a while.
  using Clock = std::chrono::steady_clock;
  constexpr auto kStill = std::chrono::milliseconds(300);
  const auto until = Clock::now() + timeout;
  int last = -1;
  auto changed = Clock::now();
  do {
    int queued = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The lock keeps the descriptor open during the query, as the reader closes it only while
      // holding the same mutex.
      if (fd_ < 0 || ioctl(fd_, FIONREAD, &queued) != 0) queued = -1;
    }
    // Any change in the queued bytes, even a drop, restarts the 300 ms of stillness.
    if (queued != last) {
      last = queued;
      changed = Clock::now();
    } else if (queued > 0 && Clock::now() - changed >= kStill) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < until);
  return false;
}

std::vector<std::string> FifoSink::WaitStreams(std::size_t count,
                                               std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return streams_.size() >= count; });
  return streams_;
}

// Takes no lock itself: the caller must hold mutex_.
std::string FifoSink::Joined() const {
  std::string joined;
  for (const std::string& stream : streams_) joined += stream;
  return joined;
}

std::string FifoSink::WaitEndingWith(const std::string& tail, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, timeout, [&] {
    const std::string joined = Joined();
    return joined.size() >= tail.size() &&
           joined.compare(joined.size() - tail.size(), tail.size(), tail) == 0;
  });
  return Joined();
}

bool FifoSink::WaitBytes(std::size_t bytes, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counts only the stream still open, since current_ is emptied when a stream ends.
  return changed_.wait_for(lock, timeout, [&] { return current_.size() >= bytes; });
}

void FifoSink::Read() {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // waits for a writer
    if (fd < 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fd_ = fd;
    }
    for (;;) {
      std::size_t pace;
      {
        // Stopping reads on while held: closing the pipe under a writer would kill it.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !held_ || stopping_; });
        pace = pace_;
      }
      // A pace of 1000 takes at most 1000 bytes per turn, then sleeps 10 ms, so about 100 kB a
      // second. A pace of 0 asks for the whole buffer and skips the sleep.
      const ssize_t got =
          read(fd, buffer.data(), pace ? std::min(pace, buffer.size()) : buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        current_.append(buffer.data(), static_cast<std::size_t>(got));
      }
      changed_.notify_all();
      if (pace) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Held to the end of the turn, so the descriptor is withdrawn before WaitFull can query a
    // closed one, and a waiter sees the stream added whole.
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = -1;
    close(fd);
    // A stream cut off by the destructor is dropped, not added to the ended ones.
    if (stopping_) return;
    streams_.push_back(std::move(current_));
    current_.clear();
    changed_.notify_all();
  }
}

}  // namespace sound_test
