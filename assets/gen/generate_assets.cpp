// Writes the saver's resource files and the Linux program's icons into the
// folder named on the command line.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/AssetFiles.h"

// Stops at the first file that fails, with exit code 1; files written before it stay in the
// folder.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<assets::AssetFile> files = assets::DrawAssetFiles();
  // Icons come last, so one sharing a name with an earlier file would overwrite it.
  for (assets::AssetFile& icon : assets::DrawIconFiles()) files.push_back(std::move(icon));
  for (const assets::AssetFile& file : files) {
    const std::string path = folder + "/" + file.name;
    // Binary mode keeps Windows from expanding newline bytes; the folder must already exist, since
    // opening creates only the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
    // Closing flushes the buffer, so a late write error still reaches the check below.
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), file.bytes.size());
  }
  return 0;
}
