// The saver on its own on a desk of several monitors (Xorg's dummy driver),
// natively: the panel on RandR's primary, every other monitor black and
// without a pointer, a click there harmless, a move there the end, and
// nothing left after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Checks.h"
#include "DummyDesk.h"
#include "Figures.h"
#include "HackRun.h"
#include "IdleRig.h"
#include "SaverWatch.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct DeskCase {
  const char* name;
  std::vector<DeskOutput> outputs;  // X coordinates; the primary first
  const char* openboxPlacement;     // no window manager when null
};

void PrintTo(const DeskCase& c, std::ostream* out) { *out << c.name; }

const std::vector<DeskOutput> kRight = {{1280, 720, 0, 0, true}, {1024, 768, 1280, 0, false}};
// X has no negative coordinates: a monitor left of the primary moves it right.
const std::vector<DeskOutput> kLeft = {{1280, 720, 1024, 0, true}, {1024, 768, 0, 0, false}};

const DeskCase kDesks[] = {
    {"Right", kRight, nullptr},
    {"Left", kLeft, nullptr},
    {"ThreeSizes",
     {{1280, 720, 800, 0, true}, {800, 600, 0, 300, false}, {1024, 768, 2080, 150, false}},
     nullptr},
    // openbox told to place new windows where the pointer is, and the pointer
    // on the other monitor: the saver still goes to the primary.
    {"LeftUnderOpenboxPlacingOnThePointersMonitor", kLeft, "Mouse"},
};

DummyDesk& Desk() {
  static DummyDesk desk(HackScreen::Folder());
  return desk;
}

// A binary PPM, which ImageMagick turns into the README's PNG.
void WritePpm(const Image& image, const std::string& path) {
  std::string data =
      "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  data.append(image.rgb.begin(), image.rgb.end());
  WriteFile(path, data);
}

class StandaloneDesk : public ::testing::TestWithParam<DeskCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver runs as root only";
    Desk().Lay(GetParam().outputs);
    x_ = std::make_unique<XSession>(Desk().Display());  // sized for this layout
    if (GetParam().openboxPlacement) {
      openbox_ = std::make_unique<Openbox>(Desk().Display(), HackScreen::Folder(),
                                           GetParam().openboxPlacement);
    }
  }
  void TearDown() override {
    if (saver_) saver_->process().Kill();
    openbox_.reset();
  }

  const DeskOutput& Primary() const { return GetParam().outputs.front(); }
  const DeskOutput& Other() const { return GetParam().outputs.back(); }
  LampPanel Panel() const { return LampPanel(Primary().width, Primary().height, 1.0); }

  // Starts the saver with the pointer resting at (x, y); false when no face
  // showed on the primary or it ended by itself.
  bool Start(int x, int y) {
    x_->MoveTo(x, y);
    saver_ = std::make_unique<HackRun>(std::vector<std::string>{"--saver"},
                                       EnvVars{{"DISPLAY", Desk().Display()}});
    const LampPanel panel = Panel();
    // Through the watchdog's first ticks, which show nowhere.
    const auto shown = WaitForFaceUp(
        saver_->Started(), [&] { return panel.Read(Crop(x_->Capture(), Primary())).has_value(); },
        [&] { return saver_->process().Exited(); }, seconds(10), milliseconds(700),
        [&] { return Ended(); }, milliseconds(50));
    if (shown) RecordFigure("desk: launch to the panel on the primary", *shown);
    return shown.has_value();
  }

  // How the saver's run went, for a failure's message.
  std::string Ended() {
    const auto status = saver_->WaitExit(milliseconds(0));
    return (status ? "ended with " + std::to_string(*status) : std::string("still running")) +
           " after " + std::to_string(static_cast<int>(MillisSince(saver_->Started()))) +
           " ms; stderr: " + saver_->Stderr() + "; windows: " + Windows();
  }

  // The viewable top-level windows, bottom to top.
  std::string Windows() {
    std::string list;
    for (const MappedWindow& w : x_->MappedWindows()) {
      list += std::to_string(w.width) + "x" + std::to_string(w.height) + "+" + std::to_string(w.x) +
              "+" + std::to_string(w.y) + (w.overrideRedirect ? " override" : "") + " \"" + w.name +
              "\"; ";
    }
    return list;
  }

  void ExpectEndsWithZero(const char* after) {
    EXPECT_EQ(saver_->WaitExit(kEndWithin), 0) << "after " << after << "; " << saver_->Stderr();
    EXPECT_EQ(saver_->Stderr(), "");
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<Openbox> openbox_;
  std::unique_ptr<HackRun> saver_;
};

TEST_P(StandaloneDesk, PanelOnThePrimaryEveryOtherMonitorBlackNothingLeftAfterTheEnd) {
  const DeskOutput& primary = Primary();
  ASSERT_TRUE(Start(primary.x + primary.width / 5, primary.y + primary.height / 5));
  ExpectPointerHidden(*x_, "the primary");

  const ClockTime before = LocalNow();
  const Image shot = x_->Capture();
  const ClockTime after = LocalNow();
  const Image onPrimary = Crop(shot, primary);
  const LampPanel panel = Panel();
  const auto time = panel.Read(onPrimary);
  ASSERT_TRUE(time.has_value()) << "the panel is not where it is centred on the primary";
  EXPECT_TRUE(ShowsTimeBetween(*time, before, after))
      << "shows " << time->Text() << ", clock " << before.Text() << " to " << after.Text();
  std::string first;
  EXPECT_EQ(panel.LitPixelsOutside(onPrimary, 3, &first), 0) << "primary not black: " << first;
  for (std::size_t i = 1; i < GetParam().outputs.size(); ++i) {
    EXPECT_EQ(PixelsNot(Crop(shot, GetParam().outputs[i]), Rgb{0, 0, 0}, &first), 0)
        << "monitor " << i << " not black: " << first;
  }
  // BLC_E2E_SHOTS names a folder for the screenshots the README shows.
  if (const char* shots = std::getenv("BLC_E2E_SHOTS")) {
    WritePpm(shot, std::string(shots) + "/standalone-" + GetParam().name + ".ppm");
  }

  x_->Key("a");
  ExpectEndsWithZero("a key");
  // Every monitor shows the root again once the windows are gone.
  const bool cleared = WaitUntil(
      [&] {
        const Image now = x_->Capture();
        for (const DeskOutput& output : GetParam().outputs) {
          if (PixelsNot(Crop(now, output), kDeskRoot, &first) > 0) return false;
        }
        return true;
      },
      seconds(5), milliseconds(100));
  EXPECT_TRUE(cleared) << "left on a monitor after the end: " << first;
}

TEST_P(StandaloneDesk, ClickOnAnotherMonitorKeepsItRunningThenAKeyEndsIt) {
  const DeskOutput& other = Other();
  ASSERT_TRUE(Start(other.x + other.width / 2, other.y + other.height / 2));
  ExpectPointerHidden(*x_, "another monitor");
  for (const int button : {1, 3, 4, 5}) {
    SCOPED_TRACE("button " + std::to_string(button));
    x_->Click(button);
    EXPECT_FALSE(saver_->WaitExit(kStaysFor).has_value()) << "a click on another monitor ended it";
  }
  x_->Key("a");
  ExpectEndsWithZero("a key after the clicks");
}

TEST_P(StandaloneDesk, OnePixelMoveOnAnotherMonitorEndsIt) {
  const DeskOutput& other = Other();
  ASSERT_TRUE(Start(other.x + other.width / 2, other.y + other.height / 2));
  x_->MoveBy(1, 0);
  const auto moved = Clock::now();
  ExpectEndsWithZero("a one-pixel move");
  RecordFigure("desk: one-pixel move on another monitor to the end", MillisSince(moved));
}

INSTANTIATE_TEST_SUITE_P(Layouts, StandaloneDesk, ::testing::ValuesIn(kDesks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
