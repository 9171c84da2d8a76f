// binaryledclock --saver on labwc through XWayland, as a user of labwc runs
// it: the panel on RandR's primary, every other output black, ended by a key
// or a one-pixel move sent through the compositor; started from labwc's
// autostart file by swayidle or by its own watcher (--idle) after the idle
// time, and again after each end; no process of it left after any end, none of
// the desk's after the desk's.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Checks.h"
#include "Figures.h"
#include "Files.h"
#include "Image.h"
#include "LabwcDesk.h"
#include "LampPanel.h"
#include "SaverWatch.h"
#include "Wait.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::vector<LabwcOutput> kOneOutput = {{1280, 720, 0, 0}};
const std::vector<LabwcOutput> kTwoOutputs = {{1280, 720, 0, 0}, {1024, 768, 1280, 0}};
const std::vector<LabwcOutput> kFourOutputs = {
    {1280, 720, 0, 0}, {1024, 768, 1280, 0}, {800, 600, 2304, 0}, {800, 600, 3104, 0}};

// The share of grid pixels that show the background (labwc's arrow may stand
// on one output once no X window hides it).
double BackgroundShare(const Image& shot) {
  int background = 0, all = 0;
  for (int y = 0; y < shot.height; y += 3) {
    for (int x = 0; x < shot.width; x += 3, ++all) background += shot.At(x, y) == kLabwcBackground;
  }
  return all ? double(background) / all : 0;
}

class LabwcSaver : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = LabwcDesk::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(LabwcDesk::Missing(), "");
  }

  void TearDown() override {
    if (desk_ && HasFailure()) {
      desk_->Keep();
      std::printf("[labwc] desk kept in %s\n", desk_->Folder().c_str());
    }
    Close();
  }

  // A desk with the hack in its bin/, on the autostart file's PATH.
  LabwcDesk& Open(const std::vector<LabwcOutput>& outputs, const std::string& autostart = "",
                  const std::string& rc = "") {
    Close();
    std::vector<std::string> programs = {BLC_HACK_PATH};
    // The watcher --idle becomes, beside it, where the build makes one of its own.
    if (FileExists(BLC_HACK_PATH "-idle")) programs.push_back(BLC_HACK_PATH "-idle");
    desk_ = std::make_unique<LabwcDesk>(outputs, "/tmp", autostart, programs, rc);
    hack_ = desk_->Installed(BLC_HACK_PATH);
    return *desk_;
  }

  // Ends the desk and checks that none of its processes outlives it.
  void Close() {
    if (!desk_) return;
    const std::vector<pid_t> inside = desk_->Processes();
    desk_.reset();
    for (const pid_t pid : inside) {
      EXPECT_TRUE(WaitUntil([&] { return !e2e::Running(pid); }, seconds(2)))
          << "pid " << pid << " outlived the desk";
    }
  }

  Process Start() { return desk_->Start({hack_, "--saver"}, "saver" + std::to_string(++runs_)); }
  std::string SaverErrors() const {
    return ReadFile(desk_->Folder() + "/saver" + std::to_string(runs_) + ".err");
  }
  // The program's processes, started by path or by name from the PATH (an
  // idle tool's command, the autostart file's), whose first option is option
  // ("" for any).
  std::vector<pid_t> Programs(const std::string& option = "") const {
    std::vector<pid_t> found;
    for (const std::string& name : {hack_, std::string("binaryledclock")}) {
      for (const pid_t pid : desk_->ProcessesOf(name)) {
        const std::vector<std::string> args = ProcessArgs(pid);
        if (option.empty() || (args.size() >= 2 && args[1] == option)) found.push_back(pid);
      }
    }
    return found;
  }
  // A saver runs: on its own, started by an idle tool, or the watcher's child.
  bool Running() const { return !Programs("--saver").empty(); }

  // The clock on output primary and nothing else lit on any output.
  void ExpectShown(int primary) {
    LabwcDesk& desk = *desk_;
    const LabwcOutput& on = desk.Outputs()[primary];
    const LampPanel panel(on.width, on.height, 1.0);
    const std::string problem = WaitForClockOnPrimaryOthersBlack(
        [&](int output) { return desk.Shot(output); }, static_cast<int>(desk.Outputs().size()),
        primary, panel, LabwcDesk::OutputName, seconds(10));
    const bool ok = problem.empty();
    EXPECT_TRUE(ok) << problem;
    if (!ok) KeepShots();
  }

  void KeepShots() {
    const std::string name = desk_->Folder() + "/failed-" + std::to_string(runs_);
    for (int output = 0; output < static_cast<int>(desk_->Outputs().size()); ++output) {
      WriteFile(name + "-" + LabwcDesk::OutputName(output) + ".ppm",
                desk_->Run({"grim", "-t", "ppm", "-o", LabwcDesk::OutputName(output), "-"}));
    }
    WriteFile(name + "-xwininfo.txt", desk_->Run({"xwininfo", "-root", "-tree"}));
  }

  // No process of the saver, and the background on every output again.
  void ExpectGone() {
    EXPECT_TRUE(WaitUntil([&] { return !Running(); }, seconds(2))) << "a saver process is left";
    bool shown = false;
    for (int output = 0; output < static_cast<int>(desk_->Outputs().size()); ++output) {
      const bool gone = WaitUntil([&] { return BackgroundShare(desk_->Shot(output)) > 0.99; },
                                  seconds(2), milliseconds(50));
      EXPECT_TRUE(gone) << LabwcDesk::OutputName(output) << " still shows something of the saver";
      shown = shown || !gone;
    }
    if (shown) KeepShots();
  }

  // The input ends the saver with status 0, and nothing of it is left.
  template <class Input>
  void ExpectEndedBy(Process& saver, const std::string& what, Input input) {
    const auto sent = Clock::now();
    input();
    EXPECT_EQ(saver.WaitExit(kEndWithin), 0) << "not ended in time after " << what;
    RecordFigure("labwc: " + what + " to exit", MillisSince(sent));
    EXPECT_EQ(SaverErrors(), "");
    ExpectGone();
  }

  // It must not end by itself while X catches up with the pointer and the focus.
  void ExpectStays(Process& saver, milliseconds span) {
    const std::optional<int> status = saver.WaitExit(span);
    EXPECT_FALSE(status.has_value())
        << "ended by itself with status " << status.value_or(-1) << ": " << SaverErrors();
  }

  std::unique_ptr<LabwcDesk> desk_;
  std::string hack_;
  int runs_ = 0;
};

// The rig itself: what the tests type must reach X as itself, not as the key
// some other keymap has on its keycode.
using LabwcRig = LabwcSaver;

TEST_F(LabwcRig, EachKeyReachesAnXClientAsItself) {
  LabwcDesk& desk = Open(kOneOutput);
  const std::vector<std::string> keys = {"a",       "Escape",    "space", "Return",
                                         "Shift_L", "Control_L", "F1",    "Left"};
  EXPECT_EQ(desk.KeysAsXReadsThem(keys), keys);
}

TEST_F(LabwcSaver, ThePanelIsOnThePrimaryAndEveryOtherOutputIsBlack) {
  const struct {
    const char* name;
    std::vector<LabwcOutput> outputs;
    int primary;  // RandR's; -1 for none, when the one RandR lists first is the one
  } cases[] = {
      {"one output", kOneOutput, -1},
      {"primary left", kTwoOutputs, 0},
      {"primary right", kTwoOutputs, 1},
      {"no primary", kTwoOutputs, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LabwcDesk& desk = Open(c.outputs);
    if (c.primary >= 0) desk.SetPrimary(c.primary);
    const int shown = c.primary < 0 ? desk.FirstListed() : c.primary;
    SCOPED_TRACE("the panel on " + LabwcDesk::OutputName(shown));
    Process saver = Start();
    ExpectShown(shown);
    ExpectStays(saver, milliseconds(800));
    ExpectEndedBy(saver, "a key", [&] { desk.Key("Escape"); });
    if (HasFailure()) return;
  }
}

// wlroots 0.20's window manager (labwc 0.20) misses now and then the map of
// a window laid after override-redirect ones, the more often the more there
// are: over 1 start in 2 with three covers. Missed, it is never shown.
TEST_F(LabwcSaver, OnFourOutputsEveryStartShowsTheClock) {
  LabwcDesk& desk = Open(kFourOutputs);
  desk.SetPrimary(0);
  for (int start = 1; start <= 8; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Process saver = Start();
    ExpectShown(0);
    ExpectEndedBy(saver, "a key", [&] { desk.Key("Escape"); });
    if (HasFailure()) return;
  }
}

TEST_F(LabwcSaver, AKeyOrAOnePixelMoveOnEitherOutputEndsIt) {
  LabwcDesk& desk = Open(kTwoOutputs);
  desk.SetPrimary(0);
  for (const char* key : {"a", "space", "Shift_L"}) {
    SCOPED_TRACE(key);
    Process saver = Start();
    ExpectShown(0);
    ExpectEndedBy(saver, "a key", [&] { desk.Key(key); });
    if (HasFailure()) return;
  }
  for (int output = 0; output < 2; ++output) {
    const LabwcOutput& on = kTwoOutputs[output];
    for (const auto& move : {std::pair{1, 0}, {0, -1}}) {
      const int dx = move.first;  // not a structured binding: C++17 lambdas cannot capture one
      const int dy = move.second;
      SCOPED_TRACE(LabwcDesk::OutputName(output) + " by " + std::to_string(dx) + "," +
                   std::to_string(dy));
      desk.PointerTo(on.x + on.width / 2, on.y + on.height / 2);
      Process saver = Start();
      ExpectShown(0);
      ExpectStays(saver, milliseconds(500));
      ExpectEndedBy(saver, "a one-pixel move", [&] { desk.PointerBy(dx, dy); });
      if (HasFailure()) return;
    }
  }
}

TEST_F(LabwcSaver, SwayidleFromTheAutostartFileStartsItAKeyEndsItTheNextIdleStartsItAgain) {
  // As the README has it, with the primary named in the command: XWayland
  // forgets it with its last X client.
  const auto launched = Clock::now();
  LabwcDesk& desk = Open(kTwoOutputs,
                         "swayidle -w timeout 2 'xrandr --output HEADLESS-2 --primary; "
                         "binaryledclock --saver' >swayidle.log 2>&1 &\n");
  auto since = launched;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_TRUE(WaitUntil([&] { return Running(); }, seconds(8), milliseconds(20)))
        << "swayidle did not start it: " << ReadFile(desk.Folder() + "/swayidle.log");
    const double idle = MillisSince(since);
    // The first idle time counts from labwc's start, before any input.
    if (start > 1) RecordFigure("labwc: last input to the start under swayidle", idle);
    EXPECT_GE(idle, 1800) << "not two idle seconds";
    ExpectShown(1);
    EXPECT_FALSE(desk.ProcessesOf("swayidle").empty()) << "swayidle ended";
    desk.Key("a");
    since = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return !Running(); }, kEndWithin)) << "a key did not end it";
    ExpectGone();
    if (HasFailure()) return;
  }
}

// labwc's XWayland ends a few seconds after its last X client, and RandR's
// primary with it, unless rc.xml keeps it running.
constexpr char kKeepXwayland[] =
    "<?xml version=\"1.0\"?>\n<labwc_config>\n"
    "  <core><xwaylandPersistence>yes</xwaylandPersistence></core>\n</labwc_config>\n";

TEST_F(LabwcSaver, ItsOwnWatcherFromTheAutostartFileRunsItOnLabwcsIdleNotification) {
  const struct {
    const char* name;
    std::string autostart, rc;
    int primary;  // -1: none flagged, the output RandR lists first
  } cases[] = {
      {"no primary", "binaryledclock --idle 2 >watcher.log 2>&1 &\n", "", -1},
      {"HEADLESS-1 made primary, XWayland kept",
       "xrandr --output HEADLESS-1 --primary\nbinaryledclock --idle 2 >watcher.log 2>&1 &\n",
       kKeepXwayland, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto launched = Clock::now();
    LabwcDesk& desk = Open(kTwoOutputs, c.autostart, c.rc);
    const std::string errors = desk.Folder() + "/watcher.log";
    auto since = launched;
    pid_t saver = 0;
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      ASSERT_TRUE(WaitUntil(
          [&] {
            const std::vector<pid_t> savers = Programs("--saver");
            return savers.size() == 1 && savers[0] != saver;
          },
          seconds(8), milliseconds(20)))
          << "the watcher started no saver: " << ReadFile(errors);
      saver = Programs("--saver")[0];
      const double idle = MillisSince(since);
      if (start > 1) RecordFigure("labwc: last input to the start under --idle", idle);
      EXPECT_GE(idle, 1800) << "started before two idle seconds";
      ExpectShown(c.primary < 0 ? desk.FirstListed() : c.primary);
      desk.Key("a");
      since = Clock::now();
      EXPECT_TRUE(WaitUntil([&] { return !Running(); }, kEndWithin)) << "a key did not end it";
      ExpectGone();
      ASSERT_EQ(Programs("--idle").size(), 1u) << "the watcher did not stay: " << ReadFile(errors);
      if (HasFailure()) return;
    }
    // SIGTERM takes the saver with it.
    ASSERT_TRUE(WaitUntil([&] { return !Programs("--saver").empty(); }, seconds(8)));
    ::kill(Programs("--idle").at(0), SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return Programs().empty(); }, seconds(2)))
        << "the watcher or its saver outlived SIGTERM";
    EXPECT_EQ(ReadFile(errors), "");
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace e2e
