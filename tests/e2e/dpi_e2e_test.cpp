// At 192 dpi the face keeps its size in twips: the panel is twice as large in
// pixels, its lamps twice as far apart and twice as wide, still centred.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "Checks.h"
#include "E2eEnvironment.h"
#include "Figures.h"
#include "SaverWatch.h"

namespace e2e {
namespace {

using std::chrono::seconds;

class HighDpi : public ::testing::Test {
 protected:
  void TearDown() override { Env().UseScreen(1920, 1080, 96); }

  // What the probe reports: the system's "dpi" and a window's "window_dpi".
  std::string Probe() {
    WineRun probe = Env().Launch(Env().Helper("probe"), "");
    return probe.WaitEnded(seconds(30)) ? "\n" + probe.Output() : "";
  }
  // The number after "name=" on a line of the probe's output, 0 when absent.
  static int Reported(const std::string& output, const std::string& name) {
    const std::size_t at = output.find("\n" + name + "=");
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + name.size() + 2);
  }
};

TEST_F(HighDpi, PanelIsTwiceAsLargeAndStillCentred) {
  constexpr int kWidth = 1920, kHeight = 1080;
  Env().UseScreen(kWidth, kHeight, 192);
  const std::string reported = Probe();
  const int dpi = Reported(reported, "dpi");
  if (dpi != 192) GTEST_SKIP() << "Wine reports " << dpi << " dpi with LogPixels=192";
  ASSERT_EQ(Reported(reported, "window_dpi"), 192) << "a window's DPI, with the system's at 192";

  Env().X().MoveTo(kWidth / 5, kHeight / 5);
  const SaverCopy saver = Env().InstallSaver();
  WineRun run = Env().Launch(saver.windowsPath, " /s");
  const LampPanel panel(kWidth, kHeight, 2.0);
  const auto shown = WaitForLamps(run, Env().X(), panel, seconds(20));
  if (!shown) {
    const bool at96 = LampPanel(kWidth, kHeight, 1.0).Read(Env().X().Capture()).has_value();
    FAIL() << "no lamps where a 192-dpi panel puts them"
           << (at96 ? "; they stand where a 96-dpi panel would" : "");
  }
  RecordFigure("launch to first frame at 192 dpi", *shown);

  const TimedShot taken = TakeTimedShot([&] { return Env().X().Capture(); }, panel);
  ASSERT_TRUE(taken.shown.has_value());
  EXPECT_TRUE(taken.ShowsTheTime()) << taken.Said();
  const Image& shot = taken.shot;
  ExpectLampsInPlace(panel, shot, 2.5, 54, 5);
  std::string firstLit;
  EXPECT_EQ(panel.LitPixelsOutside(shot, 5, &firstLit), 0) << "not black outside: " << firstLit;
  run.Kill();
}

}  // namespace
}  // namespace e2e
