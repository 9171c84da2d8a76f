// Reading a sound file on a real folder: regular files only, within the cap,
// and never waiting on a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "desktop/sound/SoundFile.h"

namespace {

namespace fs = std::filesystem;
using desktop::sound::ReadSoundFile;

// Gives each test a fresh temporary folder, fills it with files, links and a pipe, and checks what
// the reader returns for each path and size cap. Accepted files must come back byte for byte, and
// everything else as no value. The folder is removed with its contents after each test.
class SoundFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "blc-soundfile-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so the folder is taken from pattern
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Put(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  fs::path dir_;
};

TEST_F(SoundFile, ReadsRegularFilesWhole) {
  // The length is given because the text holds a zero byte, which would otherwise end it after
  // "RIFF".
  const std::string bytes("RIFF\0\x01\x02 and the rest", 20);
  const std::string file = Put("hour.wav", bytes);
  fs::create_symlink(file, dir_ / "link.wav");
  const struct {
    const char* name;
    std::string path;
    std::size_t cap;
    // An empty file must give a present but empty string, which differs from the missing value of
    // a refusal.
    std::optional<std::string> expected;
  } cases[] = {
      {"a regular file", file, desktop::sound::kMaxSoundFileBytes, bytes},
      {"exactly at the cap", file, bytes.size(), bytes},
      {"a link to a regular file", (dir_ / "link.wav").string(), 100, bytes},
      {"an empty file", Put("empty.wav", ""), 100, std::string()},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadSoundFile(c.path, c.cap), c.expected) << c.name;
}

TEST_F(SoundFile, RefusesAnythingElse) {
  fs::create_directory(dir_ / "folder.wav");
  ASSERT_EQ(mkfifo((dir_ / "pipe.wav").c_str(), 0600), 0);  // nobody writes: must not block
  fs::create_symlink(dir_ / "gone.wav", dir_ / "dangling.wav");
  const struct {
    const char* name;
    std::string path;
    std::size_t cap;
  } cases[] = {
      {"missing", (dir_ / "none.wav").string(), 100},
      {"a folder", (dir_ / "folder.wav").string(), 100},
      {"a named pipe", (dir_ / "pipe.wav").string(), 100},
      {"a dangling link", (dir_ / "dangling.wav").string(), 100},
      {"a device", "/dev/zero", 100},
      {"one byte over the cap", Put("big.wav", std::string(101, 'x')), 100},
      {"an empty path", "", 100},
  };
  // The device would supply zeros without end, so it must be refused rather than read to its end;
  // the file of 101 bytes tests the first size above its cap of 100.
  for (const auto& c : cases) EXPECT_FALSE(ReadSoundFile(c.path, c.cap)) << c.name;
}

}  // namespace
