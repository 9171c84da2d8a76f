// The hack as the .deb installs it (BLC_DEB_HACK names the unpacked file, or
// a script that runs another architecture's under its emulator): started
// with --root on a virtual screen, its lamps read the time of day, and go on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "LampPanel.h"
#include "Process.h"
#include "SaverWatch.h"
#include "VirtualScreen.h"
#include "Wait.h"
#include "XSession.h"

namespace e2e {
namespace {

using std::chrono::seconds;

TEST(DebHack, ShowsTheClockOnTheRoot) {
  const char* hack = std::getenv("BLC_DEB_HACK");
  ASSERT_TRUE(hack && *hack) << "BLC_DEB_HACK names no hack";
  VirtualScreen screen(1280, 720);
  SpawnOptions options;
  options.argv = {hack, "--root"};
  options.env = {{"DISPLAY", screen.Display()}, {"XSCREENSAVER_WINDOW", ""}};
  Process run(options);
  XSession x(screen.Display());
  const LampPanel panel(screen.Width(), screen.Height(), 1.0);
  const std::string wrong = WaitForTheTime(x, panel, seconds(10));
  ASSERT_EQ(wrong, "") << "the root does not show the time of day";
  const std::optional<ClockTime> first = panel.Read(x.Capture());
  ASSERT_TRUE(first) << "the clock went from the root";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = panel.Read(x.Capture());
        return now && now->second != first->second;
      },
      seconds(3)))
      << "the clock stands still";
  EXPECT_FALSE(run.Exited());
}

}  // namespace
}  // namespace e2e
