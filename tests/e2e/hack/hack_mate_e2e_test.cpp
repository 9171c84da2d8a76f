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
#include "PackageRoot.h"
#include "SaverWatch.h"
#include "TestUser.h"
#include "VirtualScreen.h"

namespace e2e {
namespace {

using std::chrono::seconds;

constexpr char kTheme[] = "screensavers-binaryledclock";

void MakeFolder(const std::string& path, mode_t mode) {
  ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

TEST(HackMate, ListedStartedOnActivationShowsTheClockAndAKeyEndsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for the daemon's user and the package's folders";
  const TestUser user("blc-mate");

  const std::string folder = HackScreen::Folder() + "/mate";
  const std::string home = folder + "/home", runtime = folder + "/run";
  ASSERT_EQ(chmod(HackScreen::Folder().c_str(), 0755), 0);
  MakeFolder(folder, 0755);
  MakeFolder(home, 0700);
  MakeFolder(runtime, 0700);
  ASSERT_EQ(RunCommand({"chown", user.Name(), home, runtime}), 0);
  const PackageRoot package(folder + "/root");
  const std::string lister = folder + "/mate_themes.py";
  CopyFile(BLC_MATE_THEMES, lister);
  ASSERT_EQ(chmod(lister.c_str(), 0755), 0);

  VirtualScreen screen(1280, 720);
  XSession x(screen.Display());
  const std::string bus = "unix:path=" + runtime + "/bus";
  // Without NO_AT_BRIDGE the accessibility bus starts as well.
  const EnvVars env = {{"DISPLAY", screen.Display()},
                       {"HOME", home},
                       {"XDG_RUNTIME_DIR", runtime},
                       {"XDG_CURRENT_DESKTOP", "MATE"},
                       {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
                       {"XDG_CONFIG_DIRS", "/etc/xdg"},
                       {"DBUS_SESSION_BUS_ADDRESS", bus},
                       {"NO_AT_BRIDGE", "1"}};
  SpawnOptions busOptions;
  busOptions.argv =
      user.Command(env, {"dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=" + bus});
  busOptions.stderrPath = folder + "/bus.log";
  Process busDaemon(busOptions);
  ASSERT_TRUE(WaitUntil([&] { return FileExists(runtime + "/bus"); }, seconds(10)))
      << ReadFile(folder + "/bus.log");

  // The list the preferences dialog shows, through the menu the daemon reads.
  const std::string themes = folder + "/themes.txt";
  ASSERT_EQ(RunCommand(package.Command(user.Command(env, {"/usr/bin/python3", lister})), themes), 0)
      << ReadFile(themes);
  EXPECT_NE(ReadFile(themes).find(std::string(kTheme) + "\t" + kInstalledHack + " --root\n"),
            std::string::npos)
      << "not in MATE's theme list:\n"
      << ReadFile(themes);

  // What the preferences dialog writes for "Binary LED Clock" alone, no lock.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"mode", "single"},
           {"themes", std::string("['") + kTheme + "']"},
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

  std::vector<pid_t> hacks;
  ASSERT_TRUE(
      WaitUntil([&] { return !(hacks = LiveOnDisplay(screen.Display(), kInstalledHack)).empty(); },
                seconds(10)))
      << "the daemon started no hack:\n"
      << ReadFile(folder + "/daemon.log");
  EXPECT_NE(ReadFile(folder + "/daemon.log")
                .find(std::string("Setting command for job: '") + kInstalledHack + " --root'"),
            std::string::npos)
      << ReadFile(folder + "/daemon.log");

  const LampPanel panel(x.Width(), x.Height(), 1.0);
  ASSERT_EQ(WaitForTheTime(x, panel, seconds(10)), "");
  RecordFigure("hack: MATE's --activate to the clock", MillisSince(activated));

  x.Key("a");
  const auto pressed = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return LiveOnDisplay(screen.Display(), kInstalledHack).empty(); },
                        seconds(5)))
      << "the hack still runs after the key:\n"
      << ReadFile(folder + "/daemon.log");
  RecordFigure("hack: key to the hack's end under MATE", MillisSince(pressed));
  EXPECT_TRUE(WaitUntil([&] { return !panel.Read(x.Capture()).has_value(); }, seconds(2)))
      << "the clock is still shown";

  // runuser passes the signal on to the daemon; the user's other processes
  // (the bus, dconf) end with the user.
  daemon.Signal(SIGTERM);
  EXPECT_TRUE(daemon.WaitExit(seconds(5)).has_value()) << "MATE's screen saver did not end";
  busDaemon.Signal(SIGTERM);
}

}  // namespace
}  // namespace e2e
