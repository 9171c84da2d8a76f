// The pictures in the repository are exactly what the drawing code makes now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AssetProbe.h"
#include "assets/AssetFiles.h"

namespace {

TEST(AssetFiles, CommittedFilesAreWhatTheGeneratorWrites) {
  const std::vector<assets::AssetFile> files = assets::DrawAssetFiles();
  // Guards the loop below, which would pass without checking anything if the list were empty.
  ASSERT_EQ(files.size(), 3u);
  for (const assets::AssetFile& file : files) {
    const std::vector<std::uint8_t> committed = probe::ReadFile(probe::AssetPath(file.name));
    // Given both ends, mismatch stops at the shorter sequence, so files of different length can be
    // compared. An unreadable file comes back empty and is reported as 0 bytes, differing at byte
    // 0.
    const auto diff =
        std::mismatch(committed.begin(), committed.end(), file.bytes.begin(), file.bytes.end());
    EXPECT_TRUE(committed == file.bytes)
        << "assets/" << file.name << " (" << committed.size()
        << " bytes) differs from the drawing (" << file.bytes.size() << " bytes) first at byte "
        << (diff.first - committed.begin()) << ": run `generate_assets " << BLC_ASSET_DIR
        << "` and commit the files";
  }
}

TEST(AssetFiles, NamesAreTheOnesTheResourceScriptEmbeds) {
  const std::vector<assets::AssetFile> files = assets::DrawAssetFiles();
  std::vector<std::string> names;
  for (const assets::AssetFile& f : files) names.push_back(f.name);
  // Comparing whole vectors fixes the order as well as the names, so reordering the generator's
  // output fails here too.
  EXPECT_EQ(names, (std::vector<std::string>{"lamp_lit.bmp", "lamp_unlit.bmp", "invisible.cur"}));
}

}  // namespace
