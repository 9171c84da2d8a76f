// The hack as the .deb installs it (BLC_DEB_HACK names the unpacked file):
// started with --root on a virtual screen, it shows the clock and keeps time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "LampPanel.h"
#include "Process.h"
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
  std::optional<ClockTime> first;
  ASSERT_TRUE(WaitUntil(
      [&] {
        first = panel.Read(x.Capture());
        return first.has_value();
      },
      seconds(10)))
      << "no clock on the root window";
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
