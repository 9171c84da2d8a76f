#include "desktop/win32/GdiCountFile.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/win32/GdiObjects.h"

namespace desktop::win32 {

const char* GdiCountFile() {
  const char* path = std::getenv(kGdiCountVariable);
  return path ? path : "";
}

void WriteGdiCount(const char* path) {
  if (!path || !*path) return;
  // No printf: its formatter would be the largest part of the saver.
  char line[24];
  char* end = std::to_chars(line, line + sizeof line - 1, LiveGdiObjects()).ptr;
  *end++ = '\n';
  // Written to a side file and renamed, so a reader never sees half a line.
  const std::string temporary = std::string(path) + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) return;
  const bool written = std::fwrite(line, 1, end - line, file) == static_cast<size_t>(end - line);
  if (std::fclose(file) != 0 || !written) return;
  MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace desktop::win32
