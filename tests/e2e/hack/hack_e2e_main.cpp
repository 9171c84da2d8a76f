// The native hack's end-to-end suite: one Xvfb screen for the whole run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Figures.h"
#include "Files.h"
#include "HackRun.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::printf("[hack e2e] figures:\n%s", e2e::FiguresReport().c_str());
  // The hacks' output stays only when asked for or when something failed.
  if (result == 0 && !std::getenv("BLC_E2E_KEEP")) e2e::RemoveTree(e2e::HackScreen::Folder());
  return result;
}
