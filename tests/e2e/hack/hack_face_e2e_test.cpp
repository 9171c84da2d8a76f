// The hack's face where XScreenSaver asks for it: on the root window, in a
// window of its own that re-centres when resized, in a window it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Figures.h"
#include "HackRun.h"
#include "SaverWatch.h"
#include "VirtualScreen.h"

namespace e2e {
namespace {

using std::chrono::seconds;

// The area shows the clock now, centred, and black around the panel.
void ExpectClock(XSession& x, int left, int top, int width, int height, double dpiScale = 1) {
  const LampPanel panel(width, height, PanelScale(width, height, dpiScale));
  ASSERT_TRUE(WaitForFace(x, panel, left, top, width, height, seconds(5)).has_value())
      << "no clock in " << width << "x" << height << "+" << left << "+" << top;
  // Waits past a refresh that may still be drawing.
  const TimedShot taken = WaitForTimedShot(
      [&] { return Crop(x.Capture(), left, top, width, height); }, panel, seconds(3));
  ASSERT_TRUE(taken.ShowsTheTime()) << taken.Said();
  std::string firstLit;
  EXPECT_EQ(panel.LitPixelsOutside(taken.shot, 3, &firstLit), 0)
      << width << "x" << height << " not black outside the panel: " << firstLit;
}

TEST(HackFace, OnTheRootWindow) {
  XSession x(HackScreen::Screen().Display());
  x.ClearRoot();  // so the first frame read is this run's
  HackRun run({"--root"});
  const LampPanel panel(x.Width(), x.Height(), 1.0);
  ASSERT_TRUE(WaitForFace(x, panel, 0, 0, x.Width(), x.Height(), seconds(10)));
  RecordFigure("hack: launch to first frame", MillisSince(run.Started()));
  ExpectClock(x, 0, 0, x.Width(), x.Height());
  // The face follows the clock.
  const auto first = panel.Read(x.Capture());
  ASSERT_TRUE(first);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = panel.Read(x.Capture());
        return now && now->second != first->second;
      },
      seconds(3)));
  EXPECT_FALSE(run.process().Exited());
}

TEST(HackFace, LampsAtTheDisplaysDpi) {
  XSession x(HackScreen::Screen().Display());
  x.SetResources("Xft.antialias:\t1\nXft.dpi:\t144\n");
  struct Reset {
    XSession& x;
    ~Reset() { x.SetResources(""); }
  } reset{x};
  HackRun run({"--root"});
  ExpectClock(x, 0, 0, x.Width(), x.Height(), 1.5);
  const LampPanel panel(x.Width(), x.Height(), 1.5);
  for (int j = 0; j < 5; ++j) {
    const auto disc = panel.Measure(x.Capture(), 0, j);
    ASSERT_TRUE(disc.has_value()) << "hour lamp " << j;
    EXPECT_NEAR(disc->width, 27 * 1.5, 3) << "hour lamp " << j;
  }
}

TEST(HackFace, OwnWindowRecentresAndScalesWhenResized) {
  XSession x(HackScreen::Screen().Display());
  HackRun run({});
  std::optional<MappedWindow> own;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const MappedWindow& window : x.MappedWindows()) {
          if (window.name == "Binary LED Clock") own = window;
        }
        return own.has_value();
      },
      seconds(10)));
  EXPECT_EQ(own->width, 800);
  EXPECT_EQ(own->height, 450);
  ExpectClock(x, own->x, own->y, own->width, own->height);

  // A settings dialog's preview size, then larger again.
  for (const auto& [width, height] :
       {std::pair{300, 200}, std::pair{200, 300}, std::pair{1000, 600}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    x.ResizeWindow(own->id, width, height);
    ExpectClock(x, own->x, own->y, width, height);
  }

  // Closed from the window manager: ends at once and cleanly.
  x.SendDeleteWindow(own->id);
  EXPECT_EQ(run.WaitExit(seconds(2)), 0);
  EXPECT_EQ(run.Stderr(), "");
}

TEST(HackFace, InAWindowGivenByIdOrByTheHost) {
  XSession x(HackScreen::Screen().Display());
  const struct {
    std::vector<std::string> args;
    bool byVariable;
    bool hex;
  } cases[] = {
      {{"--window-id"}, false, false},
      {{"-window-id"}, false, true},
      {{"--root"}, true, true},  // the host's variable beats --root
      {{}, true, false},
  };
  for (const auto& c : cases) {
    const unsigned long window = x.CreateWindow(100, 80, 640, 400);
    char id[32];
    std::snprintf(id, sizeof id, c.hex ? "0x%lx" : "%lu", window);
    std::vector<std::string> args = c.args;
    EnvVars env;
    if (c.byVariable) {
      env["XSCREENSAVER_WINDOW"] = id;
    } else {
      args.push_back(id);
    }
    SCOPED_TRACE(std::string(c.byVariable ? "XSCREENSAVER_WINDOW=" : "") + id);
    HackRun run(args, env);
    ExpectClock(x, 100, 80, 640, 400);
    x.ResizeWindow(window, 320, 180);
    ExpectClock(x, 100, 80, 320, 180);

    // The host destroys its window: the hack goes with it.
    x.DestroyWindow(window);
    const auto destroyed = Clock::now();
    EXPECT_EQ(run.WaitExit(seconds(2)), 0);
    RecordFigure("hack: window destroyed to exit", MillisSince(destroyed));
    EXPECT_EQ(run.Stderr(), "");
  }
}

}  // namespace
}  // namespace e2e
