// The hack under its real host: Debian's XScreenSaver daemon on a screen of
// its own, run as a system user of the test's (it starts no hacks as root),
// with a settings file that lists only this hack.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <initializer_list>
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

constexpr char kUser[] = "blc-xss";

// Settings that run exactly one hack at once and never lock, with the
// programs: lines given.
std::string DaemonSettings(const std::string& programs) {
  return "timeout: 0:30:00\ncycle: 0:00:00\nlock: False\nsplash: False\nfade: False\n"
         "unfade: False\nmode: one\nselected: 0\n" +
         programs;
}

// The daemon, as the test's user with the settings given, starts `program`
// (as its command line spells it) on activation; the clock shows; a key ends
// it. With a package, the daemon runs where the package's files show through.
void TheDaemonRunsIt(const std::string& folder, const std::string& settings,
                     const std::string& program, const PackageRoot* package) {
  const TestUser user(kUser);
  const std::string home = folder + "/home";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  WriteFile(home + "/.xscreensaver", settings);
  ASSERT_EQ(RunCommand({"chown", "-R", kUser, home}), 0);

  VirtualScreen screen(1280, 720);
  XSession x(screen.Display());
  const EnvVars userEnv = {{"DISPLAY", screen.Display()}, {"HOME", home}};
  SpawnOptions daemonOptions;
  daemonOptions.argv = user.Command(userEnv, {"xscreensaver", "-no-splash", "-verbose"});
  if (package) daemonOptions.argv = package->Command(daemonOptions.argv);
  daemonOptions.stderrPath = folder + "/daemon.log";
  Process daemon(daemonOptions);
  struct EndDaemon {  // by its own id; its graphics child goes with it
    std::string display;
    ~EndDaemon() {
      for (pid_t pid : LiveOnDisplay(display, "xscreensaver")) kill(pid, SIGTERM);
    }
  } endDaemon{screen.Display()};

  const auto activate = user.Command(userEnv, {"xscreensaver-command", "-activate"});
  ASSERT_TRUE(WaitUntil([&] { return RunCommand(activate) == 0; }, seconds(15), seconds(1)))
      << ReadFile(folder + "/daemon.log");
  const auto activated = Clock::now();

  std::vector<pid_t> hacks;
  ASSERT_TRUE(WaitUntil([&] { return !(hacks = LiveOnDisplay(screen.Display(), program)).empty(); },
                        seconds(10)))
      << "the daemon started no hack:\n"
      << ReadFile(folder + "/daemon.log");
  const LampPanel panel(x.Width(), x.Height(), 1.0);
  ASSERT_EQ(WaitForTheTime(x, panel, seconds(10)), "");
  RecordFigure("hack: daemon's -activate to the clock", MillisSince(activated));

  // A key makes the daemon unblank and end the hack; it takes no notice of
  // input in the first moments after blanking.
  std::this_thread::sleep_for(seconds(2));
  x.Key("a");
  const auto pressed = Clock::now();
  EXPECT_TRUE(
      WaitUntil([&] { return LiveOnDisplay(screen.Display(), program).empty(); }, seconds(5)))
      << "the hack still runs after the key";
  RecordFigure("hack: key to the hack's end under the daemon", MillisSince(pressed));
  EXPECT_TRUE(WaitUntil([&] { return !panel.Read(x.Capture()).has_value(); }, seconds(2)))
      << "the clock is still shown";
  const std::string log = ReadFile(folder + "/daemon.log");
  EXPECT_NE(log.find("forked \"" + program + " --root\""), std::string::npos) << log;
}

TEST(HackHost, TheDaemonStartsItShowsTheClockAndAKeyEndsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make the daemon's user";
  // The user reads and runs the hack from a folder of its own.
  const std::string folder = HackScreen::Folder() + "/host";
  const std::string hack = folder + "/binaryledclock";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(HackScreen::Folder().c_str(), 0755), 0);
  CopyFile(HackPath(), hack);
  ASSERT_EQ(chmod(hack.c_str(), 0755), 0);
  TheDaemonRunsIt(folder,
                  DaemonSettings("programs: \"Binary LED Clock\" " + hack + " --root \\n\n"), hack,
                  nullptr);
}

// The README's programs: lines, the hack by its bare name, with the package's
// files where the package puts them: the daemon finds it in its own folder.
TEST(HackHost, TheReadmeLinesRunTheInstalledPackage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for the daemon's user and the package's folders";
  const std::string folder = HackScreen::Folder() + "/host-package";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(HackScreen::Folder().c_str(), 0755), 0);
  const PackageRoot package(folder + "/root");
  TheDaemonRunsIt(
      folder,
      DaemonSettings("programs: \\\n  \"Binary LED Clock\"  binaryledclock --root   \\n\\\n"),
      "binaryledclock", &package);
}

}  // namespace
}  // namespace e2e
