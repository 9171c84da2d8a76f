// The hack under Xfce's screen saver (Debian 13 has it, Debian 12 not), as a
// user of an Xfce session meets it: the package's files where the package puts
// them, a session bus of the user's own with Xfce's settings daemon on it, the
// theme chosen in its settings, the screen blanked after the idle time and a
// key to end it (no lock, so no password).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "Figures.h"
#include "Files.h"
#include "HackRun.h"
#include "HostSession.h"
#include "SaverWatch.h"
#include "TestUser.h"
#include "VirtualScreen.h"

namespace e2e {
namespace {

using std::chrono::seconds;

TEST(HackXfce, ListedAndStartedAfterTheIdleTimeShowsTheClockAndAKeyEndsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for the daemon's user and the package's folders";
  if (Release() == "debian 12") GTEST_SKIP() << "Debian 12 has no xfce4-screensaver";
  for (const char* program : {"xfce4-screensaver", "xfconf-query", "dbus-daemon"}) {
    ASSERT_TRUE(OnPath(program)) << program << " is not installed (scripts/deps.sh test)";
  }
  const TestUser user("blc-xfce");

  HostSession session(user, "xfce", "XFCE", BLC_XFCE_THEMES);
  const std::string& folder = session.Folder();
  const PackageRoot& package = session.Package();
  const EnvVars& env = session.Env();
  XSession& x = session.X();
  VirtualScreen& screen = session.Screen();

  // The list the preferences dialog shows, through the menu the daemon reads.
  session.ExpectThemeListed("Xfce's screen saver");

  // What the preferences dialog writes for "Binary LED Clock" alone after one
  // idle minute (its least), no lock; xfconfd starts on the bus for it.
  for (const std::vector<std::string>& setting :
       std::vector<std::vector<std::string>>{{"/saver/mode", "int", "2"},
                                             {"/saver/themes/list", "string", kHostTheme},
                                             {"/saver/idle-activation/enabled", "bool", "true"},
                                             {"/saver/idle-activation/delay", "int", "1"},
                                             {"/lock/enabled", "bool", "false"}}) {
    std::vector<std::string> argv = {"xfconf-query", "-c", "xfce4-screensaver", "-p", setting[0],
                                     "-n",           "-t", setting[1],          "-s", setting[2]};
    if (setting[0] == "/saver/themes/list") argv.insert(argv.begin() + 5, "-a");
    ASSERT_EQ(RunCommand(user.Command(env, argv), folder + "/xfconf.log"), 0)
        << setting[0] << ": " << ReadFile(folder + "/xfconf.log");
  }

  SpawnOptions daemonOptions;
  daemonOptions.argv = package.Command(user.Command(env, {"xfce4-screensaver", "--debug"}));
  daemonOptions.stdoutPath = folder + "/daemon.log";
  daemonOptions.stderrPath = folder + "/daemon.log";  // --debug writes here
  Process daemon(daemonOptions);
  const auto started = Clock::now();

  // No input from here on: the daemon counts the minute from its start.
  std::vector<pid_t> hacks;
  ASSERT_TRUE(
      WaitUntil([&] { return !(hacks = LiveOnDisplay(screen.Display(), kInstalledHack)).empty(); },
                seconds(90), std::chrono::milliseconds(50)))
      << "the daemon started no hack:\n"
      << ReadFile(folder + "/daemon.log");
  const double idle = MillisSince(started);
  RecordFigure("hack: Xfce's start to the hack after its idle minute", idle);
  EXPECT_GE(idle, 59000) << "started before the idle minute was over";
  EXPECT_NE(ReadFile(folder + "/daemon.log")
                .find(std::string("Setting command for job: '") + kInstalledHack + " --root"),
            std::string::npos)
      << ReadFile(folder + "/daemon.log");

  const LampPanel panel(x.Width(), x.Height(), 1.0);
  ASSERT_EQ(WaitForTheTime(x, panel, seconds(10)), "");

  x.Key("a");
  const auto pressed = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return LiveOnDisplay(screen.Display(), kInstalledHack).empty(); },
                        seconds(5)))
      << "the hack still runs after the key:\n"
      << ReadFile(folder + "/daemon.log");
  RecordFigure("hack: key to the hack's end under Xfce", MillisSince(pressed));
  EXPECT_TRUE(WaitUntil([&] { return !panel.Read(x.Capture()).has_value(); }, seconds(2)))
      << "the clock is still shown";

  // runuser passes the signal on to the daemon; the user's other processes
  // (the bus, xfconfd) end with the user.
  daemon.Signal(SIGTERM);
  EXPECT_TRUE(daemon.WaitExit(seconds(5)).has_value()) << "Xfce's screen saver did not end";
}

}  // namespace
}  // namespace e2e
