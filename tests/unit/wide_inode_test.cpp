// The chime's file where inode numbers need 64 bits (an overlay, XFS or
// Btrfs on a large disk, a network file system): a 32-bit build without
// large-file support fails stat() there with EOVERFLOW, so the file would be
// neither found nor played. wide_inode.sh runs this with such a folder, and
// checks that its inode number is above 2^32.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "desktop/sound/SoundFile.h"
#include "desktop/sound/WaveFile.h"
#include "desktop/x11/ChimeFiles.h"

namespace {

std::string WideInodeFile() {
  const char* folder = std::getenv("BLC_WIDE_INODE_DIR");
  return folder ? std::string(folder) + "/hour.wav" : std::string();
}

TEST(WideInode, TheChimeIsFoundReadAndParsed) {
  const std::string path = WideInodeFile();
  ASSERT_FALSE(path.empty())
      << "run by wide_inode.sh, which names the folder in BLC_WIDE_INODE_DIR";
  EXPECT_EQ(desktop::x11::FindFile(path), "hour.wav") << "Dir() does not find the chime";
  const std::optional<std::string> bytes = desktop::sound::ReadSoundFile(path);
  ASSERT_TRUE(bytes) << "the player cannot read the chime";
  const auto wave = desktop::sound::ReadWave(*bytes);
  ASSERT_TRUE(wave) << "the chime read is no wave file";
  EXPECT_EQ(wave->rate, 8000u);
  EXPECT_EQ(wave->size, 4u);
}

}  // namespace
