// The running saver's face: a black full-screen window, the panel centred,
// its 17 lamps reading the local time in binary, no pointer to be seen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "Checks.h"
#include "E2eEnvironment.h"
#include "Figures.h"
#include "SaverWatch.h"

namespace e2e {
namespace {

using std::chrono::seconds;

struct ScreenSize {
  int width, height;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}

class Face : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(Face, ShowsTheLocalTimeCentredOnBlackWithoutAPointer) {
  const ScreenSize size = GetParam();
  Env().UseScreen(size.width, size.height);
  XSession& x = Env().X();
  x.MoveTo(size.width / 5, size.height / 5);  // over the window, away from the lamps
  ASSERT_GT(x.Pointer().visiblePixels, 0) << "the pointer check sees nothing even without a saver";
  const SaverCopy saver = Env().InstallSaver();
  WineRun run = Env().Launch(saver.windowsPath, " /s");
  const LampPanel panel(size.width, size.height, 1.0);

  const auto firstFrame = WaitForLamps(run, x, panel, seconds(20));
  ASSERT_TRUE(firstFrame.has_value()) << "no readable lamps; ended: " << run.Ended();
  RecordFigure("launch to first frame", *firstFrame);

  const TimedShot taken = TakeTimedShot([&] { return x.Capture(); }, panel);
  ASSERT_TRUE(taken.shown.has_value());
  EXPECT_TRUE(taken.ShowsTheTime()) << taken.Said();
  const Image& shot = taken.shot;

  // Each lamp stands where the centred panel puts it, in the lamp pictures'
  // own colours at its centre: bright red lit, dim red unlit.
  for (int row = 0; row < 3; ++row) {
    for (int j = 0; j < kRowLamps[row]; ++j) {
      SCOPED_TRACE("row " + std::to_string(row) + " lamp " + std::to_string(j));
      const Rgb centre = shot.At(static_cast<int>(std::lround(panel.CentreX(j))),
                                 static_cast<int>(std::lround(panel.CentreY(row))));
      const Rgb expected =
          panel.LampAt(shot, row, j) == Lamp::Lit ? Rgb{255, 16, 16} : Rgb{60, 4, 2};
      EXPECT_NEAR(centre.r, expected.r, 16);
      EXPECT_NEAR(centre.g, expected.g, 8);
      EXPECT_NEAR(centre.b, expected.b, 8);
    }
  }
  ExpectLampsInPlace(panel, shot, 1.5, 27, 3);

  std::string firstLit;
  EXPECT_EQ(panel.LitPixelsOutside(shot, 5, &firstLit), 0)
      << "not black outside the panel: " << firstLit;
  ExpectPointerHidden(x, "the face");

  // The face follows the clock: the second changes within a few refreshes.
  std::optional<ClockTime> next;
  EXPECT_TRUE(WaitUntil(
      [&] {
        next = panel.Read(x.Capture());
        return next && next->second != taken.shown->second;
      },
      seconds(3)))
      << "still " << taken.shown->Text();
  EXPECT_FALSE(run.Ended()) << "the saver ended by itself";
  run.Kill();
}

INSTANTIATE_TEST_SUITE_P(Screens, Face,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace e2e
