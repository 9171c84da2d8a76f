// The hack on KDE Plasma's compositor: each test starts a KWin desk of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "Figures.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::printf("[kwin e2e] figures:\n%s", e2e::FiguresReport().c_str());
  return result;
}
