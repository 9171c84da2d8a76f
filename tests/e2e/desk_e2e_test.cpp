// A desk of several monitors (Xorg's dummy driver): the panel on the primary,
// every other monitor black under a cover that hides the pointer and never
// takes activation, and nothing left anywhere after the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Checks.h"
#include "E2eEnvironment.h"
#include "Figures.h"
#include "SaverWatch.h"
#include "Wait.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// One monitor layout, in the X screen's coordinates. The dpi is handed to UseDesk and also sets
// the scale at which the panel is looked for.
struct DeskCase {
  const char* name;
  std::vector<DeskOutput> outputs;  // the primary first
  int dpi = 96;
};

// GoogleTest finds this by argument type and prints the case's name where it would otherwise dump
// the struct's bytes.
void PrintTo(const DeskCase& c, std::ostream* out) { *out << c.name; }

// Primary() and ExpectedMonitors take the first output as the primary, so the order in each list
// matters. In the third layout the primary ends at x 2080 and the right monitor starts at 2100,
// which leaves a gap of 20 pixels that belongs to no monitor.
const DeskCase kDesks[] = {
    {"Right", {{1280, 720, 0, 0, true}, {1024, 768, 1280, 0, false}}},
    // Wine keeps the primary at (0, 0): the left monitor has negative coordinates.
    {"Left", {{1280, 720, 1024, 0, true}, {1024, 768, 0, 0, false}}},
    {"ThreeOffsetWithGap",
     {{1280, 720, 800, 0, true}, {800, 600, 0, 300, false}, {1024, 768, 2100, 150, false}}},
};

// The monitors as the prefix's programs list them, "l,t,r,b[ primary]"; the
// system DPI and the DPI of a per-monitor aware window on the primary.
std::vector<std::string> ListedMonitors(int* dpi, int* windowDpi) {
  WineRun probe = Env().Launch(Env().Helper("probe"), "");
  std::vector<std::string> monitors;
  // On a time-out the list is empty and both DPI values keep what the caller put in, so SetUp
  // fails at its comparison of the monitors.
  if (!probe.WaitEnded(seconds(30))) return monitors;
  std::istringstream lines(probe.Output());
  for (std::string line; std::getline(lines, line);) {
    // The helper's lines may end in a carriage return, which getline leaves on and which would
    // spoil the comparison of strings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("monitor=", 0) == 0) monitors.push_back(line.substr(8));
    // rfind with position 0 matches at the line's start alone, so "window_dpi=" is not taken for
    // "dpi=". The offsets 8, 4 and 11 are the lengths of the prefixes.
    if (line.rfind("dpi=", 0) == 0) *dpi = std::atoi(line.c_str() + 4);
    if (line.rfind("window_dpi=", 0) == 0) *windowDpi = std::atoi(line.c_str() + 11);
  }
  return monitors;
}

// What Windows should list for a desk: positions from the primary's corner.
std::vector<std::string> ExpectedMonitors(const std::vector<DeskOutput>& outputs) {
  std::vector<std::string> expected;
  const DeskOutput& primary = outputs.front();
  for (const DeskOutput& o : outputs) {
    // In the "Left" layout the primary's x of 1024 is subtracted: the other monitor becomes
    // "-1024,0,0,768" and the primary "0,0,1280,720 primary".
    const int left = o.x - primary.x, top = o.y - primary.y;
    expected.push_back(std::to_string(left) + "," + std::to_string(top) + "," +
                       std::to_string(left + o.width) + "," + std::to_string(top + o.height) +
                       (o.primary ? " primary" : ""));
  }
  return expected;
}

// Sets up the layout and proves that Wine sees it before a test body runs; a failed ASSERT or a
// skip in SetUp keeps the body from running. Each test then calls Start, which owns the saver's
// process through saver_, and TearDown kills whatever is still there.
class Desk : public ::testing::TestWithParam<DeskCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver runs as root only";
    const DeskCase& desk = GetParam();
    Env().UseDesk(desk.outputs, desk.dpi);
    int dpi = 0, windowDpi = 0;
    auto listed = ListedMonitors(&dpi, &windowDpi);
    auto expected = ExpectedMonitors(desk.outputs);
    // Both lists are sorted, so the order in which Wine names the monitors does not count.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(listed, expected) << "the monitors Wine lists for the layout";
    // Checked after the monitors, so a probe that gave no output is a failure and not a skip. A
    // DPI setting that Wine did not take up makes the case meaningless, hence the skip.
    if (dpi != desk.dpi)
      GTEST_SKIP() << "Wine reports " << dpi << " dpi with LogPixels=" << desk.dpi;
    ASSERT_EQ(windowDpi, desk.dpi) << "a window's DPI, with the system's at " << dpi;
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when no saver was started and the
    // pointer is still null.
    if (saver_) saver_->Kill();
  }

  const DeskOutput& Primary() const { return GetParam().outputs.front(); }
  // The last output, which is the right-hand monitor in the layout of three.
  const DeskOutput& Other() const { return GetParam().outputs.back(); }
  LampPanel Panel() const {
    // The scale is relative to 96 dpi: 192 gives 2.0.
    return LampPanel(Primary().width, Primary().height, GetParam().dpi / 96.0);
  }

  // Starts the saver with the pointer resting at (x, y); false when no face showed.
  bool Start(int x, int y) {
    // The pointer is moved before the launch, since a move during the run ends the saver.
    Env().X().MoveTo(x, y);
    const SaverCopy copy = Env().InstallSaver();
    saver_ = std::make_unique<WineRun>(Env().Launch(copy.windowsPath, " /s"));
    const LampPanel panel = Panel();
    // Polls every 50 ms for up to 20 seconds and gives up early if the saver ends. The capture
    // spans the whole desk, so it is cropped to the primary, the size the panel was made for.
    // kRecordTicks leaves time for the pointer's position to be recorded, which the tests that
    // move or click rely on.
    const auto shown = WaitForFaceUp(
        saver_->Started(),
        [&] { return panel.Read(Crop(Env().X().Capture(), Primary())).has_value(); },
        [&] { return saver_->Ended(); }, seconds(20), kRecordTicks, {}, milliseconds(50));
    if (shown) RecordFigure("launch to first frame on a desk", *shown);
    return shown.has_value();
  }

  std::unique_ptr<WineRun> saver_;
};

TEST_P(Desk, PanelOnThePrimaryEveryOtherMonitorBlackNothingLeftAfterTheEnd) {
  const DeskOutput& primary = Primary();
  ASSERT_TRUE(Start(primary.x + primary.width / 5, primary.y + primary.height / 5));
  ExpectPointerHidden(Env().X(), "the primary");

  // The clock is read on both sides of the capture, because the second may change while it is
  // taken; a time from before to after is accepted.
  const ClockTime before = LocalNow();
  const Image shot = Env().X().Capture();
  const ClockTime after = LocalNow();
  const Image onPrimary = Crop(shot, primary);
  const LampPanel panel = Panel();
  const auto time = panel.Read(onPrimary);
  ASSERT_TRUE(time.has_value()) << "the panel is not where it is centred on the primary";
  EXPECT_TRUE(ShowsTimeBetween(*time, before, after))
      << "shows " << time->Text() << ", clock " << before.Text() << " to " << after.Text();
  std::string first;
  EXPECT_EQ(panel.LitPixelsOutside(onPrimary, 3, &first), 0) << "primary not black: " << first;
  // Starts at 1 because output 0 is the primary, checked above with its panel.
  for (std::size_t i = 1; i < GetParam().outputs.size(); ++i) {
    EXPECT_EQ(PixelsNot(Crop(shot, GetParam().outputs[i]), Rgb{0, 0, 0}, &first), 0)
        << "monitor " << i << " not black: " << first;
  }

  Env().X().Key("a");
  ASSERT_TRUE(saver_->WaitEnded(kEndWithin)) << "a key did not end it";
  // Every monitor shows the root again once the windows are gone.
  const bool cleared = WaitUntil(
      [&] {
        // One capture serves all monitors in a round, so they must all be clear at the same
        // moment.
        const Image now = Env().X().Capture();
        for (const DeskOutput& output : GetParam().outputs) {
          if (PixelsNot(Crop(now, output), kDeskRoot, &first) > 0) return false;
        }
        return true;
      },
      seconds(5), milliseconds(100));
  EXPECT_TRUE(cleared) << "left on a monitor after the end: " << first;
}

TEST_P(Desk, ClickOnAnotherMonitorKeepsItRunningThenAKeyEndsIt) {
  const DeskOutput& other = Other();
  // The pointer rests in the middle of the other monitor, so the click lands on its cover: at
  // 1792, 384 in the "Right" layout.
  ASSERT_TRUE(Start(other.x + other.width / 2, other.y + other.height / 2));
  ExpectPointerHidden(Env().X(), "another monitor");
  Env().X().Click(1);
  // A pass takes the whole of kStaysFor, as the saver has to outlast it. EXPECT lets the test go
  // on to the key.
  EXPECT_FALSE(saver_->WaitEnded(kStaysFor)) << "a click on a cover ended the saver";
  Env().X().Key("a");
  EXPECT_TRUE(saver_->WaitEnded(kEndWithin)) << "a key after the click did not end it";
}

TEST_P(Desk, OnePixelMoveOnAnotherMonitorEndsIt) {
  const DeskOutput& other = Other();
  ASSERT_TRUE(Start(other.x + other.width / 2, other.y + other.height / 2));
  // A move relative to where Start parked the pointer, so the distance is one pixel in every
  // layout.
  Env().X().MoveBy(1, 0);
  const auto from = Clock::now();
  ASSERT_TRUE(saver_->WaitEnded(kEndWithin)) << "still running after a one-pixel move";
  RecordFigure("end after a one-pixel move on another monitor", MillisSince(from));
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Layouts, Desk, ::testing::ValuesIn(kDesks),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program's topmost window over a cover (a notification) is covered
// again at the next refresh, which puts the form and its covers back on top.
const DeskCase kOnTop[] = {kDesks[0]};

using CoverOnTop = Desk;

TEST_P(CoverOnTop, AWindowThatCameAboveACoverIsCoveredAgain) {
  const DeskOutput& other = Other();
  ASSERT_TRUE(Start(Primary().width / 5, Primary().height / 5));
  // 1480, 200 in the one layout used here. The 300 x 200 window lies wholly inside the other
  // monitor and leaves the primary alone.
  const int x = other.x + 200, y = other.y + 200;  // Wine's coordinates: the primary is at (0, 0)
  WineRun stranger = Env().Launch(Env().Helper("topmost"),
                                  " " + std::to_string(x) + " " + std::to_string(y) + " 300 200");
  // Gives the stacking position of the first window that matches, a higher number being nearer the
  // top, or -1 when none does.
  auto index = [&](auto match) {
    const auto windows = Env().X().MappedWindows();  // bottom to top
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (match(windows[i])) return static_cast<int>(i);
    }
    return -1;
  };
  auto strangerAt = [&] {
    return index([&](const MappedWindow& w) { return w.x == x && w.y == y && w.width == 300; });
  };
  auto coverAt = [&] {
    return index([&](const MappedWindow& w) {
      // A cover is recognised by filling its monitor exactly, which the smaller stranger cannot
      // do.
      return w.x == other.x && w.y == other.y && w.width == other.width && w.height == other.height;
    });
  };
  // The stranger must have been seen first: while it is missing its index is -1, and a cover at
  // any position would pass for being above it.
  ASSERT_TRUE(WaitUntil([&] { return strangerAt() >= 0; }, seconds(20)))
      << "the topmost window never showed";
  std::string first = "none";
  int coverIndex = -1, strangerIndex = -1;
  const bool covered = WaitUntil(
      [&] {
        coverIndex = coverAt();
        strangerIndex = strangerAt();
        // Order and picture must both be right. The pixels are looked at once the cover is on top,
        // so "none" in the failure message means that never happened.
        return coverIndex > strangerIndex &&
               PixelsNot(Crop(Env().X().Capture(), other), Rgb{0, 0, 0}, &first) == 0;
      },
      seconds(3), milliseconds(50));
  EXPECT_TRUE(covered) << "the cover stayed under the stranger: stacked at " << coverIndex
                       << " and " << strangerIndex << " (bottom 0), first not black " << first;
  EXPECT_FALSE(saver_->Ended()) << "a window that takes no activation ended the saver";
  stranger.Kill();
}

INSTANTIATE_TEST_SUITE_P(Layouts, CoverOnTop, ::testing::ValuesIn(kOnTop),
                         [](const auto& info) { return std::string(info.param.name); });

// 192 dpi: the panel twice as large, centred on the primary; the other monitor black.
const DeskCase kHighDpi[] = {
    {"Dpi192", {{1920, 1080, 0, 0, true}, {1280, 720, 1920, 0, false}}, 192},
};

using HighDpiDesk = Desk;

TEST_P(HighDpiDesk, PanelScaledOnThePrimaryOtherMonitorBlack) {
  const DeskOutput& primary = Primary();
  ASSERT_TRUE(Start(primary.width / 5, primary.height / 5));
  const Image shot = Env().X().Capture();
  const Image onPrimary = Crop(shot, primary);
  const LampPanel panel = Panel();
  // Read works at the scale of 2.0 here, so a panel drawn at another size should already fail at
  // this point; the measured lamp below confirms it.
  ASSERT_TRUE(panel.Read(onPrimary).has_value());
  const auto disc = panel.Measure(onPrimary, 0, 0);
  ASSERT_TRUE(disc.has_value());
  // Accepts 49 to 59 pixels. A lamp left at its 96 dpi size would measure about half of 54 and
  // fall well outside.
  EXPECT_NEAR(disc->width, 54, 5) << "lamp not scaled to 192 dpi";
  std::string first;
  EXPECT_EQ(panel.LitPixelsOutside(onPrimary, 3, &first), 0) << "primary not black: " << first;
  EXPECT_EQ(PixelsNot(Crop(shot, Other()), Rgb{0, 0, 0}, &first), 0)
      << "other monitor not black: " << first;
  Env().X().Key("a");
  EXPECT_TRUE(saver_->WaitEnded(kEndWithin));
}

// Runs through the same SetUp as the other desks, so it is skipped where Wine does not report 192
// dpi.
INSTANTIATE_TEST_SUITE_P(Layouts, HighDpiDesk, ::testing::ValuesIn(kHighDpi),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
