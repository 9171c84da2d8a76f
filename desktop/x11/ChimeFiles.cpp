/*
 * Maps the app's backslash paths to ones the system can open and tells whether a readable file is
 * there. ProgramFolder cuts the executable's name off with FolderOf, and a folder of that form is
 * the prefix PosixPath looks for. No state is kept between calls.
 */
#include "desktop/x11/ChimeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>

namespace desktop::x11 {

// Without 64-bit offsets and inode numbers stat() fails on many file systems;
// the project's CMake asks for them.
static_assert(sizeof(off_t) >= 8 && sizeof(ino_t) >= 8,
              "off_t and ino_t must have 64 bits: build with -D_FILE_OFFSET_BITS=64");

namespace {

constexpr char kChimeTail[] = "/hour.wav";

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProgramFolder() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
    if (length < 0) throw std::runtime_error("cannot read /proc/self/exe");
    // readlink cuts a long target without an error, so a length that fills the buffer may be
    // incomplete: 256 bytes read into 256 means another try with 512.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return FolderOf(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string PosixPath(const std::string& folder, const std::string& path,
                      const std::string& chime) {
  const bool inFolder = !folder.empty() && path.compare(0, folder.size(), folder) == 0;
  std::string tail = inFolder ? path.substr(folder.size()) : path;
  for (char& c : tail) {
    if (c == '\\') c = '/';
  }
  // With folder "/a/b", the path "/a/b\hour.wav" leaves the tail "/hour.wav" once its slash is
  // turned, and so gives the chime.
  if (inFolder && !chime.empty() && tail == kChimeTail) return chime;
  return inFolder ? folder + tail : tail;
}

std::string FindFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  // Opening tells what the permission bits alone do not (ACLs, root).
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  close(fd);
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace desktop::x11
