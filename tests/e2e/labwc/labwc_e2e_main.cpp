// The hack on labwc (wlroots) through XWayland: each test starts a desk of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "Figures.h"
#include "LabwcDesk.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  // Skipped as a whole with ctest's skip status (77) where there is no desk
  // (Debian 12 has no labwc): each test's own skip would report them passed.
  const std::string why = e2e::LabwcDesk::Unavailable();
  if (!why.empty()) {
    std::printf("[e2e] skipped: %s\n", why.c_str());
    return 77;
  }
  const int result = RUN_ALL_TESTS();
  std::printf("[labwc e2e] figures:\n%s", e2e::FiguresReport().c_str());
  return result;
}
