#include "desktop/idle/ProgramPath.h"

#include <limits.h>
#include <unistd.h>

namespace desktop::idle {

std::string ProgramBesideThis(const char* name) {
  char path[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
  if (size <= 0) return {};
  // A file replaced since it started (an upgrade) reads "... (deleted)"; its
  // folder is the same.
  std::string self(path, static_cast<std::size_t>(size));
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  return self.substr(0, slash + 1) + name;
}

}  // namespace desktop::idle
