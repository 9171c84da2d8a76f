// The harness's release rules: each Debian release by its number, and testing,
// whose os-release has no VERSION_ID, by its codename.
#include <gtest/gtest.h>

#include "Files.h"

namespace e2e {
namespace {

TEST(ReleaseRules, KnowsEachReleaseByNumberOrCodename) {
  const struct {
    const char* osRelease;
    int number;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\nVERSION_ID=\"12\"\n"
       "VERSION_CODENAME=bookworm\n",
       12},
      {"ID=debian\nVERSION_ID=\"13\"\nVERSION_CODENAME=trixie\n", 13},
      // Testing, and unstable on top of it, name the coming release only.
      {"PRETTY_NAME=\"Debian GNU/Linux forky/sid\"\nNAME=\"Debian GNU/Linux\"\n"
       "VERSION_CODENAME=forky\nID=debian\n",
       14},
      {"ID=debian\nVERSION_ID=\"14\"\nVERSION_CODENAME=forky\n", 14},
      // A number wins over the codename; neither known is no release.
      {"ID=debian\nVERSION_ID=\"11\"\nVERSION_CODENAME=forky\n", 0},
      {"ID=debian\nVERSION_CODENAME=duke\n", 0},
      {"ID=ubuntu\nID_LIKE=debian\nVERSION_ID=\"24.04\"\nVERSION_CODENAME=trixie\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DebianReleaseOf(c.osRelease), c.number) << c.osRelease;
}

}  // namespace
}  // namespace e2e
