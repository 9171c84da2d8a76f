// The e2e suite shares one screen and one Wine prefix for the whole run.
#include <gtest/gtest.h>

#include "E2eEnvironment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new e2e::E2eEnvironment);
  return RUN_ALL_TESTS();
}
