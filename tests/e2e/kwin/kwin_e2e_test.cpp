// binaryledclock on KDE Plasma's compositor through XWayland, as a user of
// Plasma sets it up: its own watcher (--idle) or swayidle starts the saver
// after the idle time KWin counts, the clock on KWin's RandR primary and the
// other output black; a key through KWin ends it and the next idle time
// starts it again; a click starts no second one; nothing is left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Checks.h"
#include "Figures.h"
#include "Files.h"
#include "HackRun.h"
#include "Image.h"
#include "KwinDesk.h"
#include "LampPanel.h"
#include "Process.h"
#include "SaverWatch.h"
#include "Wait.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kKeyA = 30;         // Linux key codes
constexpr int kLeftButton = 272;  // and button codes
// The idle time of every test. KWin fires about 4 % early, so a start sooner
// than this after the last input was not the idle time's.
constexpr unsigned kIdleSeconds = 2;
constexpr double kIdleAtLeastMs = 1800;

class Kwin : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = KwinDesk::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string missing = KwinDesk::Missing();
    ASSERT_EQ(missing, "") << "scripts/deps.sh installs it";
    desk_ = std::make_unique<KwinDesk>(2, "/tmp");
    std::printf("[kwin] KWin %s, composing with %s\n", desk_->Version().c_str(),
                desk_->Compositing().empty() ? "?" : desk_->Compositing().c_str());
    hack_ = desk_->Install(HackPath());
    desk_->Install(HackPath() + std::string("-idle"));  // the watcher --idle becomes, beside it
  }

  void TearDown() override {
    if (desk_ && HasFailure()) {
      desk_->Keep();
      std::printf("[kwin] desk kept in %s\n", desk_->Folder().c_str());
    }
    desk_.reset();
  }

  // The desk's savers (binaryledclock --saver).
  std::vector<pid_t> Savers() const { return SaversAmong(desk_->ProcessesOf(hack_)); }

  // A saver other than `before` once it runs; 0 when none came.
  pid_t WaitForSaver(pid_t before, std::chrono::milliseconds timeout) {
    pid_t found = 0;
    WaitUntil(
        [&] {
          for (const pid_t pid : Savers()) {
            if (pid != before) found = pid;
          }
          return found != 0;
        },
        timeout, milliseconds(20));
    return found;
  }

  // Whether the desk can show what KWin composes. KWin 6 gives no
  // screenshots here (no DRM render node, so no OpenGL); KWin 5 must.
  bool CanLook() {
    KwinDesk& desk = *desk_;
    if (desk.Shoots()) return true;
    EXPECT_GE(std::atoi(desk.Version().c_str()), 6)
        << "KWin " << desk.Version() << " gives no screenshot: " << desk.WhyNoShots();
    std::printf("[kwin] KWin %s gives no screenshot (%s): only the X windows' picture checked\n",
                desk.Version().c_str(), desk.WhyNoShots().c_str());
    return false;
  }

  // The saver's window as KWin's X window manager has it: the keyboard's
  // focus, the active window and the top of its X clients' stacking ("" when so).
  std::string ProblemInStacking() {
    KwinDesk& desk = *desk_;
    const std::string focus = desk.Run({"xdotool", "getwindowfocus"});
    const std::string classes =
        desk.Run({"sh", "-c", "xprop -id \"$(xdotool getwindowfocus)\" WM_CLASS"});
    if (classes.find("\"BinaryLedClock\"") == std::string::npos) {
      return "the focus is not the saver's: " + classes;
    }
    const unsigned long focused = std::strtoul(focus.c_str(), nullptr, 10);
    const std::string root =
        desk.Run({"xprop", "-root", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING"});
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400004" and the stacking,
    // bottom first, "…: window id # 0x400004, 0x600003".
    const std::size_t active = root.find("_NET_ACTIVE_WINDOW(WINDOW): window id # ");
    const std::size_t stacking = root.find("_NET_CLIENT_LIST_STACKING(WINDOW): window id # ");
    if (active == std::string::npos || stacking == std::string::npos) return "KWin says " + root;
    const unsigned long activeId =
        std::strtoul(root.c_str() + root.find('#', active) + 1, nullptr, 16);
    const std::size_t line = root.find('\n', stacking);
    const std::string list = root.substr(stacking, line - stacking);
    const std::size_t comma = list.rfind(',');
    const unsigned long topId = std::strtoul(
        list.c_str() + (comma == std::string::npos ? list.find('#') : comma) + 1, nullptr, 16);
    if (activeId != focused || topId != focused) {
      return "the saver's window " + std::to_string(focused) + " is not active and on top: " + root;
    }
    return "";
  }

  // The clock on KWin's primary and nothing else lit on any output: in what
  // the X windows give KWin to show, on every KWin, and in what KWin shows
  // where it offers screenshots.
  void ExpectShown() {
    KwinDesk& desk = *desk_;
    const int primary = desk.Primary();
    ASSERT_GE(primary, 0) << "KWin flags no RandR primary";
    const KwinOutput& on = desk.Outputs()[primary];
    const LampPanel panel(on.width, on.height, 1.0);
    const int outputs = static_cast<int>(desk.Outputs().size());
    const auto name = [](int output) { return "output " + std::to_string(output); };
    std::string problem = "nothing read";
    // A key sent before the saver has the focus goes nowhere: waited for.
    const auto stackedOnTop = [&] { return (problem = ProblemInStacking()).empty(); };
    EXPECT_TRUE(WaitUntil(stackedOnTop, seconds(10), milliseconds(50))) << problem;
    const auto windows = [&](int output) { return desk.XShot(output); };
    EXPECT_EQ(WaitForClockOnPrimaryOthersBlack(windows, outputs, primary, panel, name, seconds(10)),
              "")
        << "in the X windows' picture";
    if (!CanLook()) return;
    const auto screen = [&](int output) { return desk.Shot(output); };
    EXPECT_EQ(WaitForClockOnPrimaryOthersBlack(screen, outputs, primary, panel, name, seconds(10)),
              "")
        << "in KWin's screenshot";
  }

  // Waits for each start after the idle time, shows it, proves on the first
  // that a click starts no second saver (when clicks is set), and ends each
  // but the last with a key. The last saver's pid.
  pid_t ExpectStartsAfterEachIdleTime(int starts, bool clicks, const std::string& tool,
                                      const std::function<std::string()>& log) {
    KwinDesk& desk = *desk_;
    auto lastInput = Clock::now();
    desk.Key(kKeyA);  // the idle time counts from here
    pid_t saver = 0;
    for (int start = 1; start <= starts; ++start) {
      SCOPED_TRACE(tool + ", start " + std::to_string(start));
      saver = WaitForSaver(saver, seconds(8));
      if (!saver) {
        ADD_FAILURE() << tool << " started no saver: " << log();
        return 0;
      }
      const double idle = MillisSince(lastInput);
      EXPECT_GE(idle, kIdleAtLeastMs) << "started before the idle time";
      RecordFigure("kwin: last input to the start under " + tool, idle);
      ExpectShown();
      if (start == 1 && clicks) {
        // A click leaves it running and begins a new idle time: no second saver.
        desk.Click(kLeftButton);
        EXPECT_FALSE(WaitUntil([&] { return Savers() != std::vector<pid_t>{saver}; },
                               milliseconds(1000 * kIdleSeconds + 800)))
            << "the saver ended or a second one came after a click";
      }
      if (start == starts) break;
      lastInput = Clock::now();
      desk.Key(kKeyA);
      EXPECT_TRUE(WaitUntil([&] { return !Running(saver); }, seconds(2)))
          << "a key through KWin did not end it";
      RecordFigure("kwin: key to the end under " + tool, MillisSince(lastInput));
      if (HasFailure()) return saver;
    }
    return saver;
  }

  std::unique_ptr<KwinDesk> desk_;
  std::string hack_;
};

TEST_F(Kwin, TheRigsInputReachesAnXClientItsShotsShowEachOutputAndItLeavesNothing) {
  KwinDesk& desk = *desk_;
  ASSERT_EQ(desk.Outputs().size(), 2u);
  for (int output = 0; output < 2 && CanLook(); ++output) {
    const Image shot = desk.Shot(output);
    EXPECT_EQ(shot.width, KwinDesk::kWidth);
    EXPECT_EQ(shot.height, KwinDesk::kHeight);
  }
  // The X windows' picture is grey where no window is, so an output the
  // saver leaves uncovered fails its black; a window shows where it is.
  const Rgb uncovered{128, 128, 128};
  std::string first;
  for (int output = 0; output < 2; ++output) {
    const Image shot = desk.XShot(output);
    EXPECT_EQ(shot.width, KwinDesk::kWidth);
    EXPECT_EQ(shot.height, KwinDesk::kHeight);
    EXPECT_EQ(PixelsNot(shot, uncovered, &first), 0) << "output " << output << ": " << first;
  }
  Process xev = desk.Start({"xev", "-name", "blc-rig", "-geometry", "1280x720+0+0"}, "xev");
  const std::string log = desk.Folder() + "/xev.out";
  // KWin gives a new window the focus.
  ASSERT_TRUE(
      WaitUntil([&] { return ReadFile(log).find("FocusIn") != std::string::npos; }, seconds(10)))
      << ReadFile(log);
  EXPECT_TRUE(WaitUntil([&] { return PixelsNot(desk.XShot(0), uncovered, &first) > 0; }, seconds(5),
                        milliseconds(50)))
      << "xev's window is not in the X windows' picture";
  EXPECT_EQ(PixelsNot(desk.XShot(1), uncovered, &first), 0) << "output 1: " << first;
  // KWin's pointer starts in the middle of an output: a width to the left
  // is on the first one, under the window, wherever it started. KWin lets
  // pointer events reach a new window only once it is shown: moved until one does.
  desk.PointerBy(-KwinDesk::kWidth, 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        desk.PointerBy(1, 0);
        return ReadFile(log).find("MotionNotify") != std::string::npos;
      },
      seconds(5), milliseconds(100)))
      << "no pointer motion reached the window: " << ReadFile(log);
  desk.Key(kKeyA);
  desk.Click(kLeftButton);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string seen = ReadFile(log);
        return seen.find("(keysym 0x61, a)") != std::string::npos &&
               seen.find("button 1,") != std::string::npos;
      },
      seconds(5)))
      << ReadFile(log);

  const std::vector<pid_t> inside = desk.Processes();
  EXPECT_GE(inside.size(), 4u) << "KWin, XWayland, the input client and xev at least";
  if (HasFailure()) desk.Keep();
  desk_.reset();
  EXPECT_TRUE(xev.WaitExit(seconds(5)).has_value());
  for (const pid_t pid : inside) {
    EXPECT_TRUE(::kill(pid, 0) == -1 && errno == ESRCH) << "pid " << pid << " outlived the desk";
  }
}

TEST_F(Kwin, ItsOwnWatcherStartsItAfterTheIdleTimeAgainAfterEachEndAndEndsBySigterm) {
  Process watcher = desk_->Start({hack_, "--idle", std::to_string(kIdleSeconds)}, "watcher");
  const std::string errors = desk_->Folder() + "/watcher.err";
  const pid_t saver =
      ExpectStartsAfterEachIdleTime(3, true, "--idle", [&] { return ReadFile(errors); });
  ASSERT_NE(saver, 0);
  EXPECT_EQ(Savers(), std::vector<pid_t>{saver});

  // SIGTERM to the watcher (nsenter passes the status on) takes the saver with it.
  for (const pid_t pid : desk_->ProcessesOf(hack_)) {
    if (ProcessArgs(pid).size() == 3) ::kill(pid, SIGTERM);
  }
  const auto sent = Clock::now();
  EXPECT_EQ(watcher.WaitExit(seconds(5)), 128 + SIGTERM);
  RecordFigure("kwin: SIGTERM to the watcher's end with its saver", MillisSince(sent));
  EXPECT_TRUE(desk_->ProcessesOf(hack_).empty()) << "a watcher or saver is left";
  EXPECT_EQ(ReadFile(errors), "");
}

// No click: swayidle -w holds KWin's idle event that follows a click until its
// command ends, and then starts the saver again at once.
TEST_F(Kwin, SwayidleStartsItAsTheReadmeShows) {
  Process idle = desk_->Start(
      {"swayidle", "-w", "timeout", std::to_string(kIdleSeconds), hack_ + " --saver"}, "swayidle");
  const std::string errors = desk_->Folder() + "/swayidle.err";
  const pid_t saver =
      ExpectStartsAfterEachIdleTime(2, false, "swayidle", [&] { return ReadFile(errors); });
  ASSERT_NE(saver, 0);
  desk_->Key(kKeyA);
  EXPECT_TRUE(WaitUntil([&] { return desk_->ProcessesOf(hack_).empty(); }, seconds(2)))
      << "a key through KWin did not end it";
  EXPECT_FALSE(idle.Exited()) << ReadFile(errors);
}

}  // namespace
}  // namespace e2e
