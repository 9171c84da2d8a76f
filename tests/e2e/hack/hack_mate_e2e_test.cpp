// The hack under MATE's screen saver, as a user of a MATE session meets it:
// the package's files where the package puts them, a session bus of the
// user's own, the theme chosen in its settings, the screen blanked on request
// and a key to end it (no lock, so no password).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Figures.h"
#include "HackRun.h"
#include "HostSession.h"
#include "SaverWatch.h"
#include "TestUser.h"
#include "VirtualScreen.h"

namespace e2e {
namespace {

using std::chrono::seconds;

TEST(HackMate, ListedStartedOnActivationShowsTheClockAndAKeyEndsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for the daemon's user and the package's folders";
  const TestUser user("blc-mate");

  HostSession session(user, "mate", "MATE", BLC_MATE_THEMES);
  const std::string& folder = session.Folder();
  const PackageRoot& package = session.Package();
  const EnvVars& env = session.Env();
  XSession& x = session.X();
  VirtualScreen& screen = session.Screen();

  // The list the preferences dialog shows, through the menu the daemon reads.
  session.ExpectThemeListed("MATE's screen saver");

  // What the preferences dialog writes for "Binary LED Clock" alone, no lock.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"mode", "single"},
           {"themes", std::string("['") + kHostTheme + "']"},
           {"lock-enabled", "false"}}) {
    ASSERT_EQ(
        RunCommand(user.Command(env, {"gsettings", "set", "org.mate.screensaver", key, value}),
                   folder + "/gsettings.log"),
        0)
        << key << ": " << ReadFile(folder + "/gsettings.log");
  }

  SpawnOptions daemonOptions;
  daemonOptions.argv =
      package.Command(user.Command(env, {"mate-screensaver", "--no-daemon", "--debug"}));
  daemonOptions.stdoutPath = folder + "/daemon.log";
  daemonOptions.stderrPath = folder + "/daemon.log";  // --debug writes here
  Process daemon(daemonOptions);

  const auto activate = user.Command(env, {"mate-screensaver-command", "--activate"});
  ASSERT_TRUE(WaitUntil([&] { return RunCommand(activate) == 0; }, seconds(15), seconds(1)))
      << ReadFile(folder + "/daemon.log");
  const auto activated = Clock::now();

  HostedHack hack{"MATE's screen saver", x, screen.Display(), kInstalledHack,
                  folder + "/daemon.log"};
  ASSERT_TRUE(hack.ShowsTheClock("hack: MATE's --activate to the clock", activated));
  EXPECT_NE(ReadFile(folder + "/daemon.log")
                .find(std::string("Setting command for job: '") + kInstalledHack + " --root'"),
            std::string::npos)
      << ReadFile(folder + "/daemon.log");

  x.Key("a");
  hack.Ends("the key", "hack: key to the hack's end under MATE", Clock::now());
  hack.ExpectClockGone(seconds(2));

  // runuser passes the signal on to the daemon; the user's other processes
  // (the bus, dconf) end with the user.
  daemon.Signal(SIGTERM);
  EXPECT_TRUE(daemon.WaitExit(seconds(5)).has_value()) << "MATE's screen saver did not end";
}

}  // namespace
}  // namespace e2e
