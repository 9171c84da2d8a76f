// The e2e suite shares one screen and one Wine prefix for the whole run.
#include <gtest/gtest.h>

#include <csignal>

#include "E2eEnvironment.h"

int main(int argc, char** argv) {
  // A closed output pipe must not skip the clean-up of the prefix and screen.
  std::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new e2e::E2eEnvironment);
  return RUN_ALL_TESTS();
}
