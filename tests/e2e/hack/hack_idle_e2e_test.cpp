// The saver as a desk without a screen-saver host runs it: started by an idle
// tool (xautolock, or xss-lock on the X server's own idle timer, or its own
// watcher, --idle) on Xvfb under openbox, ended by a key, and started again at
// the next idle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Figures.h"
#include "Files.h"
#include "HackRun.h"
#include "IdleRig.h"
#include "SaverWatch.h"
#include "VirtualScreen.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The idle timer is two seconds: a start sooner than this after the last
// input was not the idle tool's doing.
constexpr auto kIdleAtLeast = milliseconds(1500);

class Idle : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> count{0};
    folder_ = HackScreen::Folder() + "/idle" + std::to_string(++count);
    std::filesystem::create_directories(folder_);
    screen_ = std::make_unique<VirtualScreen>(1280, 720);
    openbox_ = std::make_unique<Openbox>(screen_->Display(), folder_);
    x_ = std::make_unique<XSession>(screen_->Display());
  }
  void TearDown() override {
    tool_.reset();  // the idle tool first, so it starts nothing more
    if (screen_) {
      for (pid_t pid : SaversOn(screen_->Display(), HackPath())) kill(pid, SIGKILL);
    }
  }

  // Starts a program on the screen, its output in the folder.
  std::unique_ptr<Process> Start(const std::string& name, std::vector<std::string> argv,
                                 EnvVars env = {}) {
    SpawnOptions options;
    options.argv = std::move(argv);
    options.env = std::move(env);
    options.env["DISPLAY"] = screen_->Display();
    options.stdoutPath = options.stderrPath = folder_ + "/" + name + ".log";
    return std::make_unique<Process>(options);
  }

  int Run(std::vector<std::string> argv) {
    return Start("commands", std::move(argv))->WaitExit(seconds(20)).value_or(-1);
  }

  // The saver's process once one other than `before` runs; 0 when none did.
  pid_t WaitForSaver(std::chrono::milliseconds timeout, pid_t before = 0) {
    pid_t found = 0;
    WaitUntil(
        [&] {
          for (pid_t pid : SaversOn(screen_->Display(), HackPath())) {
            if (pid != before) found = pid;
          }
          return found != 0;
        },
        timeout, milliseconds(20));
    return found;
  }

  // The panel reads as the time of day, on the whole screen.
  void ExpectClockShown() {
    const LampPanel panel(x_->Width(), x_->Height(), 1.0);
    EXPECT_EQ(WaitForTheTime(*x_, panel, seconds(10), milliseconds(50)), "");
  }

  // A key ends the saver at once; when it was pressed.
  Clock::time_point KeyEnds(pid_t saver, const std::string& figure) {
    x_->Key("a");
    const auto pressed = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return !Running(saver); }, seconds(3)))
        << "the saver still runs after a key";
    RecordFigure(figure, MillisSince(pressed));
    return pressed;
  }

  std::string folder_;
  std::unique_ptr<VirtualScreen> screen_;
  std::unique_ptr<Openbox> openbox_;
  std::unique_ptr<XSession> x_;
  std::unique_ptr<Process> tool_;
};

TEST_F(Idle, XautolockLocknowStartsItAndAKeyEndsIt) {
  if (!OnPath("xautolock")) {
    // Debian 13 has no xautolock (12 and 14 have); anywhere else its absence
    // is a missing package.
    if (DebianRelease() == 13) {
      GTEST_SKIP() << "xautolock is not part of " << ReleaseName()
                   << "; its test runs on Debian 12 and 14";
    }
    FAIL() << "xautolock is not installed (scripts/deps.sh installs it)";
  }
  // As the README sets it up: the X server's own saver off first.
  ASSERT_EQ(Run({"xset", "s", "off"}), 0);
  tool_ = Start("xautolock",
                {"xautolock", "-time", "1", "-locker", ShellQuoted(HackPath()) + " --saver"});
  // -locknow reaches the running xautolock through the root window: retried
  // until it is up.
  pid_t saver = 0;
  auto asked = Clock::now();
  for (int attempt = 0; attempt < 10 && !saver; ++attempt) {
    ASSERT_FALSE(tool_->Exited()) << ReadFile(folder_ + "/xautolock.log");
    Run({"xautolock", "-locknow"});
    asked = Clock::now();
    saver = WaitForSaver(seconds(2));
  }
  ASSERT_NE(saver, 0) << "xautolock started no saver: " << ReadFile(folder_ + "/xautolock.log");
  RecordFigure("idle: xautolock -locknow to the saver's start", MillisSince(asked));
  ExpectClockShown();

  KeyEnds(saver, "idle: key to the end under xautolock");
  EXPECT_TRUE(WaitUntil(
      [&] { return !LampPanel(x_->Width(), x_->Height(), 1.0).Read(x_->Capture()).has_value(); },
      seconds(2)))
      << "the clock is still shown after the end";
  EXPECT_FALSE(tool_->Exited()) << "xautolock ended with the saver";
  EXPECT_FALSE(ServerSaverOf(screen_->Display()).on) << "xset s off did not hold";
}

// The X server's own saver (xset s) coming on while the saver runs, as with
// xautolock and the server's saver left on, or --idle shorter than it: it
// neither blanks nor covers the clock, and its timer, which DPMS shares,
// still fires on time without the idle time being reset.
TEST_F(Idle, TheServersOwnSaverComingOnLeavesTheClockInSight) {
  struct Case {
    const char* blanking;  // xset s blank: the monitors blanked; noblank: a window over all
    std::vector<std::string> argv;
  };
  const std::vector<Case> cases = {{"noblank", {HackPath(), "--saver"}},
                                   {"blank", {HackPath(), "--saver"}},
                                   {"noblank", {HackPath(), "--idle", "1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("xset s ") + c.blanking + ", " + c.argv[1]);
    // Four seconds: the saver claims the server's at its start, well before.
    ASSERT_EQ(Run({"xset", "s", "4", "0"}), 0);
    ASSERT_EQ(Run({"xset", "s", c.blanking}), 0);
    x_->MoveBy(1, 1);
    const auto lastInput = Clock::now();
    tool_ = Start("tool", c.argv);
    const pid_t saver = WaitForSaver(seconds(10));
    ASSERT_NE(saver, 0) << ReadFile(folder_ + "/tool.log");
    ASSERT_TRUE(WaitUntil([&] { return ServerSaverOf(screen_->Display()).on; }, seconds(10)))
        << "the server's saver never came on: its timer was stopped";
    RecordFigure("idle: last input to the server's own saver (xset s 4)", MillisSince(lastInput));
    const ServerSaver server = ServerSaverOf(screen_->Display());
    EXPECT_TRUE(server.external) << "the server's own saver blanks or covers the monitors";
    EXPECT_GE(server.idleMs, 4000u) << "the server's idle time was reset";
    ExpectClockShown();
    ASSERT_TRUE(Running(saver)) << "the server's saver ended ours";
    KeyEnds(saver, "idle: key to the end with the server's own saver on");
    EXPECT_FALSE(ServerSaverOf(screen_->Display()).on) << "the key left the server's saver on";
    tool_.reset();
  }
}

// Killed, the watcher cannot end its saver: the saver goes with it all the same.
TEST_F(Idle, ItsOwnWatcherKilledTakesItsSaverWithIt) {
  tool_ = Start("watcher", {HackPath(), "--idle", "1"});
  const pid_t saver = WaitForSaver(seconds(10));
  ASSERT_NE(saver, 0) << "the watcher started no saver: " << ReadFile(folder_ + "/watcher.log");
  ExpectClockShown();
  const auto sent = Clock::now();
  tool_->Kill();
  EXPECT_TRUE(WaitUntil([&] { return !Running(saver); }, seconds(2)))
      << "the saver outlived its killed watcher";
  RecordFigure("idle: SIGKILL of the watcher to its saver's end", MillisSince(sent));
  EXPECT_TRUE(SaversOn(screen_->Display(), HackPath()).empty());
  EXPECT_TRUE(WaitUntil(
      [&] { return !LampPanel(x_->Width(), x_->Height(), 1.0).Read(x_->Capture()).has_value(); },
      seconds(2)))
      << "the clock is still shown after the end";
}

TEST_F(Idle, XssLockStartsItAfterTwoIdleSecondsAKeyEndsItTheNextIdleStartsItAgain) {
  StandInLogind logind(folder_);
  ASSERT_EQ(Run({"xset", "s", "2", "2"}), 0);
  tool_ = Start("xss-lock", {"xss-lock", "--", HackPath(), "--saver"},
                {{"DBUS_SYSTEM_BUS_ADDRESS", logind.Address()}});
  // Up: it asks for its session in its main loop, once it has taken the X
  // server's screen-saver events.
  ASSERT_TRUE(WaitUntil([&] { return logind.Calls().find("GetSessionByPID") != std::string::npos; },
                        seconds(10)))
      << "xss-lock did not start: " << ReadFile(folder_ + "/xss-lock.log");
  // Input now, so the idle time counts from here.
  x_->MoveBy(1, 1);
  auto lastInput = Clock::now();

  pid_t saver = 0;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    saver = WaitForSaver(seconds(10), saver);
    ASSERT_NE(saver, 0) << "xss-lock started no saver: " << ReadFile(folder_ + "/xss-lock.log")
                        << "\nlogin manager calls:\n"
                        << logind.Calls();
    const auto idle = Clock::now() - lastInput;
    EXPECT_GE(idle, kIdleAtLeast) << "started before the session was idle";
    RecordFigure("idle: last input to the start under xss-lock",
                 std::chrono::duration<double, std::milli>(idle).count());
    ExpectClockShown();
    lastInput = KeyEnds(saver, "idle: key to the end under xss-lock");
  }
  EXPECT_FALSE(tool_->Exited()) << "xss-lock ended: " << ReadFile(folder_ + "/xss-lock.log");
}

// XTEST input resets Xvfb's idle time as a person's would.
TEST_F(Idle, ItsOwnWatcherStartsItAfterTheIdleTimeOneAtATimeAndAgainAfterEachEnd) {
  // Input first: the server keeps the idle time, which counts from here
  // whenever the watcher starts reading it.
  x_->MoveBy(1, 1);
  auto lastInput = Clock::now();
  tool_ = Start("watcher", {HackPath(), "--idle", "2"});

  pid_t saver = 0;
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    saver = WaitForSaver(seconds(10), saver);
    ASSERT_NE(saver, 0) << "the watcher started no saver: " << ReadFile(folder_ + "/watcher.log");
    const auto idle = Clock::now() - lastInput;
    // The server counts from the input it got, a little before our reading.
    EXPECT_GE(idle, milliseconds(1950)) << "started before the session was idle";
    EXPECT_LE(idle, milliseconds(3000)) << "started long after the idle time";
    RecordFigure("idle: last input to the start under --idle",
                 std::chrono::duration<double, std::milli>(idle).count());
    EXPECT_EQ(ProcessArgs(saver).size(), 2u) << "the saver is started with --saver alone";
    // Shown, so that it has the keyboard: a key sent before went nowhere (a loaded machine).
    ExpectClockShown();
    if (start == 1) {
      // A click leaves the saver running and makes a new idle time: no second
      // saver through more than that idle time.
      x_->Click(1);
      EXPECT_TRUE(HoldsFor(
          [&] { return SaversOn(screen_->Display(), HackPath()) == std::vector<pid_t>{saver}; },
          milliseconds(2800)))
          << SaversOn(screen_->Display(), HackPath()).size() << " savers after the click";
    }
    if (start < 3) lastInput = KeyEnds(saver, "idle: key to the end under --idle");
  }

  // SIGTERM takes the saver with it, and the watcher dies by it.
  tool_->Signal(SIGTERM);
  const auto sent = Clock::now();
  ASSERT_TRUE(tool_->WaitExit(seconds(5)).has_value()) << "the watcher outlived SIGTERM";
  RecordFigure("idle: SIGTERM to the watcher's end with its saver", MillisSince(sent));
  EXPECT_EQ(tool_->KilledBy(), SIGTERM);
  EXPECT_FALSE(Running(saver)) << "the saver outlived its watcher";
  EXPECT_TRUE(SaversOn(screen_->Display(), HackPath()).empty());
  EXPECT_EQ(ReadFile(folder_ + "/watcher.log"), "");
}

// A video player keeps an X session awake by resetting the server's idle time
// (XResetScreenSaver, as xdg-screensaver reset does): no saver meanwhile, and
// the idle time counts from its last reset.
TEST_F(Idle, ItsOwnWatcherStartsNothingWhileAPlayerKeepsTheSessionAwake) {
  tool_ = Start("watcher", {HackPath(), "--idle", "2"});
  auto lastReset = Clock::now();
  for (const auto until = lastReset + seconds(5); Clock::now() < until;) {
    ResetServerIdleTime(screen_->Display());
    lastReset = Clock::now();
    // The player's own period, not a wait: the sleep is the player.
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_TRUE(SaversOn(screen_->Display(), HackPath()).empty()) << "started while the player ran";
  }
  const pid_t saver = WaitForSaver(seconds(10));
  ASSERT_NE(saver, 0) << "no saver after the player: " << ReadFile(folder_ + "/watcher.log");
  EXPECT_GE(Clock::now() - lastReset, milliseconds(1950)) << "started before the session was idle";
  ExpectClockShown();
}

TEST_F(Idle, ItsOwnWatcherWaitingEndsBySigterm) {
  tool_ = Start("watcher", {HackPath(), "-idle", "30"});
  // Waiting, it runs on, and input in its wait changes nothing but the idle time.
  EXPECT_FALSE(tool_->WaitExit(milliseconds(500)).has_value())
      << ReadFile(folder_ + "/watcher.log");
  x_->MoveBy(1, 1);
  EXPECT_FALSE(tool_->WaitExit(milliseconds(1000)).has_value())
      << ReadFile(folder_ + "/watcher.log");
  tool_->Signal(SIGTERM);
  ASSERT_TRUE(tool_->WaitExit(seconds(2)).has_value());
  EXPECT_EQ(tool_->KilledBy(), SIGTERM);
  EXPECT_TRUE(SaversOn(screen_->Display(), HackPath()).empty())
      << "a saver started before its time";
  EXPECT_EQ(ReadFile(folder_ + "/watcher.log"), "");
}

TEST_F(Idle, ItsOwnWatcherEndsWithTheXServerAfterItsSaver) {
  tool_ = Start("watcher", {HackPath(), "--idle", "1"});
  const pid_t saver = WaitForSaver(seconds(10));
  ASSERT_NE(saver, 0) << "the watcher started no saver: " << ReadFile(folder_ + "/watcher.log");
  // Every other client first, so that only the watcher and its saver meet the end.
  x_.reset();
  openbox_.reset();
  screen_.reset();
  const auto gone = Clock::now();
  const auto status = tool_->WaitExit(seconds(8));
  ASSERT_TRUE(status.has_value()) << "the watcher outlived its X server";
  RecordFigure("idle: the X server's end to the watcher's", MillisSince(gone));
  EXPECT_EQ(*status, 1);
  EXPECT_FALSE(Running(saver)) << "the saver outlived its watcher";
  EXPECT_EQ(ReadFile(folder_ + "/watcher.log"), "binaryledclock: the X server went away\n");
}

}  // namespace
}  // namespace e2e
