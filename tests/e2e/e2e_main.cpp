// The e2e suite shares one screen and one Wine prefix for the whole run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "E2eEnvironment.h"
#include "Files.h"
#include "WinePrefix.h"

int main(int argc, char** argv) {
  // A closed output pipe must not skip the clean-up of the prefix and screen.
  std::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  // Where the release has no Wine the suite is skipped as a whole, with ctest's
  // skip status (77): a set-up that skipped every test would report them passed.
  const std::string missing = e2e::WinePrefix::Missing();
  if (!missing.empty() && !e2e::WinePrefix::ReleaseHasWine()) {
    std::printf(
        "[e2e] skipped: %s has no Wine (%s); the Windows suites run where it is "
        "installed (Wine from unstable installs there)\n",
        e2e::ReleaseName().c_str(), missing.c_str());
    return 77;
  }
  ::testing::AddGlobalTestEnvironment(new e2e::E2eEnvironment);
  return RUN_ALL_TESTS();
}
