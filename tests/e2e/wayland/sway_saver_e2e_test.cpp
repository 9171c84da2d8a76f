// binaryledclock --saver on sway through XWayland, as a user of sway runs it:
// the panel on RandR's primary wherever sway's focus is, every other output
// black; ended by a key, a one-pixel move on any output or another window
// taking the focus, not by clicks or the wheel; started by swayidle.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Checks.h"
#include "Figures.h"
#include "Files.h"
#include "HackRun.h"
#include "Image.h"
#include "LampPanel.h"
#include "SaverWatch.h"
#include "SwayTest.h"
#include "Wait.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The share of pixels that show sway's background (sway's own arrow may stand
// on one output once no X window hides it).
double BackgroundShare(const Image& shot) {
  int background = 0, all = 0;
  for (int y = 0; y < shot.height; y += 3) {
    for (int x = 0; x < shot.width; x += 3, ++all) background += shot.At(x, y) == kSwayBackground;
  }
  return all ? double(background) / all : 0;
}

class SwaySaver : public SwayTest {
 protected:
  // A desk, the hack where its user can run it, and RandR's primary (-1: none).
  SwayDesk& Desk(const std::vector<SwayOutput>& outputs, int primary) {
    SwayDesk& desk = Open(outputs);
    hack_ = desk.Install(HackPath());
    desk.Install(HackPath() + std::string("-idle"));  // the watcher --idle becomes, beside it
    desk.SetPrimary(primary);
    return desk;
  }

  Process Start() { return desk_->Start({hack_, "--saver"}, "saver" + std::to_string(++runs_)); }
  std::string SaverErrors() const {
    return ReadFile(desk_->Folder() + "/saver" + std::to_string(runs_) + ".err");
  }
  bool SaverRuns() const { return !desk_->ProcessesOf(hack_).empty(); }
  // The desk's savers (binaryledclock --saver), the watcher's child among them.
  std::vector<pid_t> Savers() const { return SaversAmong(desk_->ProcessesOf(hack_)); }

  // The clock on output primary and nothing else lit on any output.
  void ExpectShown(int primary) {
    SwayDesk& desk = *desk_;
    const SwayOutput& on = desk.Outputs()[primary];
    const LampPanel panel(on.width, on.height, 1.0);
    const std::string problem = WaitForClockOnPrimaryOthersBlack(
        [&](int output) { return desk.Shot(output); }, static_cast<int>(desk.Outputs().size()),
        primary, panel, SwayDesk::OutputName, seconds(10));
    const bool ok = problem.empty();
    EXPECT_TRUE(ok) << problem;
    if (!ok) KeepShots();
  }

  // Each output as it shows now and sway's tree, into the desk's folder.
  void KeepShots() {
    SwayDesk& desk = *desk_;
    const std::string name = desk.Folder() + "/failed-" + std::to_string(runs_);
    for (int output = 0; output < static_cast<int>(desk.Outputs().size()); ++output) {
      WriteFile(name + "-" + SwayDesk::OutputName(output) + ".ppm",
                desk.Run({"grim", "-t", "ppm", "-o", SwayDesk::OutputName(output), "-"}));
    }
    WriteFile(name + "-tree.json", desk.Sway({"-t", "get_tree"}));
  }

  // The input ends the saver with status 0 within a second of its delivery
  // (wtype and the pointer client return once the compositor has it), and
  // nothing of it is left. The figure counts from the delivery, as every
  // figure of an input does.
  template <class Input>
  void ExpectEndedBy(Process& saver, const std::string& what, Input input) {
    input();
    const auto sent = Clock::now();
    EXPECT_EQ(saver.WaitExit(seconds(1)), 0) << "not ended within a second of " << what;
    RecordFigure("sway: " + what + " to exit", MillisSince(sent));
    EXPECT_EQ(SaverErrors(), "");
    ExpectGone();
  }

  // No process of the saver, and sway's background on every output again.
  void ExpectGone() {
    EXPECT_TRUE(WaitUntil([&] { return !SaverRuns(); }, seconds(2))) << "a saver process is left";
    ExpectBackground();
  }

  void ExpectBackground() {
    for (int output = 0; output < static_cast<int>(desk_->Outputs().size()); ++output) {
      EXPECT_TRUE(WaitUntil([&] { return BackgroundShare(desk_->Shot(output)) > 0.99; }, seconds(2),
                            milliseconds(50)))
          << SwayDesk::OutputName(output) << " still shows something of the saver";
    }
  }

  // The saver stays: it must not end by itself while X catches up with the
  // pointer and the focus after the map.
  void ExpectStays(Process& saver, milliseconds span) {
    const std::optional<int> status = saver.WaitExit(span);
    EXPECT_FALSE(status.has_value())
        << "ended by itself with status " << status.value_or(-1) << ": " << SaverErrors();
  }

  std::string hack_;
  int runs_ = 0;
};

TEST_F(SwaySaver, ThePanelIsOnThePrimaryWhereverSwaysFocusIs) {
  constexpr int kAway = -1;  // the output the panel is not on
  const struct {
    const char* name;
    std::vector<SwayOutput> outputs;
    int primary;  // RandR's; -1 for none, when the one RandR lists first is the one
    int focused;  // sway's, where it puts a new window
  } cases[] = {
      {"one output", kOneOutput, -1, 0},
      {"primary left, sway's focus right", kTwoOutputs, 0, 1},
      {"primary right, sway's focus left", kTwoOutputs, 1, 0},
      {"primary right and focused", kTwoOutputs, 1, 1},
      // Xwayland 22 lists HEADLESS-1 first, Xwayland 24 under sway 1.10 HEADLESS-2.
      {"no primary, sway's focus on the other output", kTwoOutputs, -1, kAway},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SwayDesk& desk = Desk(c.outputs, c.primary);
    const int shown = c.primary < 0 ? desk.FirstListed() : c.primary;
    SCOPED_TRACE("the panel on " + SwayDesk::OutputName(shown));
    desk.FocusOutput(c.focused == kAway ? 1 - shown : c.focused);
    Process saver = Start();
    ExpectShown(shown);
    ExpectStays(saver, milliseconds(800));
    ExpectEndedBy(saver, "a key", [&] { desk.Key("Escape"); });
    if (HasFailure()) return;
  }
}

// wlroots 0.20's window manager (sway 1.12) misses now and then the map of a
// window laid after override-redirect ones, the more often the more there
// are: over 1 start in 3 with three covers. Missed, it is never shown.
TEST_F(SwaySaver, OnFourOutputsEveryStartShowsTheClock) {
  SwayDesk& desk = Desk(kFourOutputs, 0);
  for (int start = 1; start <= 8; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Process saver = Start();
    ExpectShown(0);
    ExpectEndedBy(saver, "a key", [&] { desk.Key("Escape"); });
    if (HasFailure()) return;
  }
}

TEST_F(SwaySaver, EachKeyEndsIt) {
  SwayDesk& desk = Desk(kTwoOutputs, 0);
  for (const char* key : {"a", "Escape", "space", "Return", "Shift_L", "Control_L", "F1", "Left"}) {
    SCOPED_TRACE(key);
    Process saver = Start();
    ExpectShown(0);
    ExpectEndedBy(saver, "a key", [&] { desk.Key(key); });
    if (HasFailure()) return;
  }
}

TEST_F(SwaySaver, AOnePixelMoveOnEitherOutputEndsIt) {
  SwayDesk& desk = Desk(kTwoOutputs, 0);
  for (int output = 0; output < 2; ++output) {
    const SwayOutput& on = kTwoOutputs[output];
    for (const auto& move : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      // Not a structured binding: C++17 lets no lambda capture one.
      const int dx = move.first;
      const int dy = move.second;
      SCOPED_TRACE(SwayDesk::OutputName(output) + " by " + std::to_string(dx) + "," +
                   std::to_string(dy));
      // Where the pointer stands before the start: sway focuses that output.
      desk.PointerTo(on.x + on.width / 2, on.y + on.height / 2);
      Process saver = Start();
      ExpectShown(0);
      ExpectStays(saver, milliseconds(500));
      ExpectEndedBy(saver, "a one-pixel move", [&] { desk.PointerBy(dx, dy); });
      if (HasFailure()) return;
    }
  }
}

TEST_F(SwaySaver, ClicksAndTheWheelOnEitherOutputLeaveItRunning) {
  SwayDesk& desk = Desk(kTwoOutputs, 0);
  // With sway's focus on the other output, the pointer stands on one of the
  // saver's own windows, of which X learns the position only at a click.
  for (const auto& [pointer, focused] : {std::pair{0, 0}, {1, 1}, {0, 1}, {1, 0}}) {
    SCOPED_TRACE("pointer on " + SwayDesk::OutputName(pointer) + ", focus on " +
                 SwayDesk::OutputName(focused));
    const SwayOutput& on = kTwoOutputs[pointer];
    desk.PointerTo(on.x + on.width / 3, on.y + on.height / 3);
    desk.FocusOutput(focused);
    Process saver = Start();
    ExpectShown(0);
    for (const int button : {272, 273, 274}) {
      desk.Click(button);
      ExpectStays(saver, milliseconds(150));
    }
    desk.Wheel(-1);
    desk.Wheel(1);
    ExpectStays(saver, milliseconds(800));
    ExpectShown(0);
    ExpectEndedBy(saver, "a key after clicks", [&] { desk.Key("a"); });
    if (HasFailure()) return;
  }
}

TEST_F(SwaySaver, AnotherWindowTakingTheFocusEndsIt) {
  SwayDesk& desk = Desk(kTwoOutputs, 1);
  Process saver = Start();
  ExpectShown(1);
  // A window that does not ask for the focus, then given it by sway.
  Process other = desk.Start({"xev", "-name", "blc-other"}, "other");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return desk.Sway({"-t", "get_tree"}).find("\"name\": \"blc-other\"") != std::string::npos;
      },
      seconds(5)));
  ExpectStays(saver, milliseconds(300));
  desk.Sway({"[title=\"^blc-other$\"]", "focus"});
  const auto focused = Clock::now();
  EXPECT_EQ(saver.WaitExit(seconds(1)), 0) << "not ended when another window took the focus";
  RecordFigure("sway: another window focused to exit", MillisSince(focused));
  EXPECT_EQ(SaverErrors(), "");
  EXPECT_TRUE(WaitUntil([&] { return !SaverRuns(); }, seconds(2))) << "a saver process is left";
  // The other window now stands where the saver was: without it, the background.
  for (const pid_t pid : desk.ProcessesOf("xev")) ::kill(pid, SIGTERM);
  EXPECT_TRUE(other.WaitExit(seconds(2)).has_value());
  ExpectBackground();
}

TEST_F(SwaySaver, SwaysFocusMovingToTheOtherOutputEndsIt) {
  SwayDesk& desk = Desk(kTwoOutputs, 0);
  for (const int from : {0, 1}) {
    SCOPED_TRACE("from " + SwayDesk::OutputName(from));
    desk.FocusOutput(from);
    Process saver = Start();
    ExpectShown(0);
    ExpectStays(saver, milliseconds(500));
    // As a keyboard user moves it; the pointer stays where it is.
    ExpectEndedBy(saver, "sway's focus moved", [&] { desk.FocusOutput(1 - from); });
    if (HasFailure()) return;
  }
}

TEST_F(SwaySaver, SwayidleStartsItAKeyEndsItTheNextIdleStartsItAgain) {
  SwayDesk& desk = Desk(kTwoOutputs, 1);
  const auto launched = Clock::now();
  Process idle = desk.Start({"swayidle", "-w", "timeout", "2", hack_ + " --saver"}, "swayidle");
  auto since = launched;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_TRUE(WaitUntil([&] { return SaverRuns(); }, seconds(6))) << "swayidle did not start it";
    // Two idle seconds, not at once.
    EXPECT_GE(MillisSince(since), 1800);
    ExpectShown(1);
    EXPECT_FALSE(idle.Exited());
    desk.Key("a");
    since = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return !SaverRuns(); }, seconds(1))) << "a key did not end it";
    ExpectGone();
    if (HasFailure()) return;
  }
}

// sway's release as `sway --version` gives it (1.7 is {1, 7}).
std::pair<int, int> SwayVersion(SwayDesk& desk) {
  int major = 0, minor = 0;
  std::sscanf(desk.Run({"sway", "--version"}).c_str(), "sway version %d.%d", &major, &minor);
  return {major, minor};
}

// ext_idle_notifier_v1 came with sway 1.8 (wlroots 0.17); Debian 12 has 1.7.
TEST_F(SwaySaver, ItsOwnWatcherRunsItOnSwaysIdleNotificationOrSaysThereIsNone) {
  SwayDesk& desk = Desk(kTwoOutputs, 1);
  const auto [major, minor] = SwayVersion(desk);
  const bool notifies = major > 1 || (major == 1 && minor >= 8);
  SCOPED_TRACE("sway " + std::to_string(major) + "." + std::to_string(minor));
  Process watcher = desk.Start({hack_, "--idle", "2"}, "watcher");
  const std::string errors = desk.Folder() + "/watcher.err";
  if (!notifies) {
    EXPECT_EQ(watcher.WaitExit(seconds(5)), 1);
    EXPECT_EQ(ReadFile(errors),
              "binaryledclock: no idle source: this Wayland compositor offers no "
              "ext_idle_notifier_v1\n");
    EXPECT_TRUE(Savers().empty());
    return;
  }
  desk.Key("a");
  auto lastInput = Clock::now();
  pid_t saver = 0;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_TRUE(WaitUntil([&] { return Savers().size() == 1 && Savers()[0] != saver; }, seconds(8),
                          milliseconds(20)))
        << "the watcher started no saver: " << ReadFile(errors);
    saver = Savers()[0];
    const double idle = MillisSince(lastInput);
    EXPECT_GE(idle, 1800) << "started before two idle seconds";
    RecordFigure("sway: last input to the start under --idle", idle);
    ExpectShown(1);
    if (start == 1) {
      // A click leaves it running and begins a new idle time: no second saver.
      desk.Click(272);
      EXPECT_FALSE(
          WaitUntil([&] { return Savers() != std::vector<pid_t>{saver}; }, milliseconds(2800)))
          << "the saver ended or a second one came after a click";
    }
    desk.Key("a");
    lastInput = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return Savers().empty(); }, seconds(1))) << "a key did not end it";
    if (HasFailure()) return;
  }
  ASSERT_TRUE(WaitUntil([&] { return !Savers().empty(); }, seconds(8), milliseconds(20)));
  // SIGTERM takes the saver with it; only the watcher's nsenter is ours to signal.
  for (const pid_t pid : desk.ProcessesOf(hack_)) {
    if (ProcessArgs(pid).size() == 3) ::kill(pid, SIGTERM);
  }
  EXPECT_EQ(watcher.WaitExit(seconds(5)), 128 + SIGTERM);
  EXPECT_TRUE(WaitUntil([&] { return desk.ProcessesOf(hack_).empty(); }, seconds(2)))
      << "the saver outlived its watcher";
  EXPECT_EQ(ReadFile(errors), "");
}

}  // namespace
}  // namespace e2e
