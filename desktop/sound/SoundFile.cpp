#include "desktop/sound/SoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace desktop::sound {

// Without 64-bit offsets and inode numbers fstat() fails on many file systems;
// the project's CMake asks for them.
static_assert(sizeof(off_t) >= 8 && sizeof(ino_t) >= 8,
              "off_t and ino_t must have 64 bits: build with -D_FILE_OFFSET_BITS=64");

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> ReadSoundFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK: opening a pipe must not wait for a writer.
  const Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info = {};
  // Judges the open descriptor rather than the path, so the file checked is the file read. A
  // failed open short-circuits before fstat.
  if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A read may return fewer bytes than asked, so each pass resumes at done; bytes appended after
    // fstat are not read.
    const ssize_t got = read(file.get(), &bytes[done], bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;  // shrank while being read
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace desktop::sound
