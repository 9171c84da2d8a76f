#include "desktop/win32/GdiCountFile.h"

#include <cstdio>
#include <cstdlib>

#include "desktop/win32/GdiObjects.h"

namespace desktop::win32 {

const char* GdiCountFile() {
  const char* path = std::getenv(kGdiCountVariable);
  return path ? path : "";
}

void WriteGdiCount(const char* path) {
  if (!path || !*path) return;
  // Written to a side file and renamed, so a reader never sees half a line.
  char temporary[MAX_PATH + 8];
  std::snprintf(temporary, sizeof temporary, "%s.new", path);
  std::FILE* file = std::fopen(temporary, "w");
  if (!file) return;
  std::fprintf(file, "%ld\n", LiveGdiObjects());
  if (std::fclose(file) != 0) return;
  MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace desktop::win32
