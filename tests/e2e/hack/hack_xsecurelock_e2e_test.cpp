// The hack under xsecurelock, set up either way a Debian user can: the hack
// named as the saver, or XScreenSaver's settings read by saver_xscreensaver
// from the folder Debian keeps hacks in. The lock ends on the password.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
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

// Set on the account and then typed one character at a time as key names, so it keeps to
// lower-case letters and digits, which name their own keys; a blank would need the name "space".
constexpr char kPassword[] = "lamp5clock";

// The name ends up in the account ("blc-xsl-saver"), the folder ("xsecurelock-saver") and the
// test's own name, so it has to be unique and made of letters, digits or underscores, as
// GoogleTest demands.
struct Route {
  const char* name;
  EnvVars env;
  const char* xscreensaverSettings;  // ~/.xscreensaver, or nullptr for none
};

void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }

class HackXsecurelock : public ::testing::TestWithParam<Route> {};

TEST_P(HackXsecurelock, ShowsTheClockAndThePasswordEndsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for the locker's user and the package's folders";
  const Route& route = GetParam();
  TestUser user(std::string("blc-xsl-") + route.name);
  user.SetPassword(kPassword);

  const std::string folder = HackScreen::Folder() + "/xsecurelock-" + route.name;
  const std::string home = folder + "/home";
  // The locker runs as another user, who must be able to pass through this folder to reach its
  // home below.
  ASSERT_EQ(chmod(HackScreen::Folder().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // mkdir's mode is cut by the umask (0755 under 077 becomes 0700); chmod's is not.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  if (route.xscreensaverSettings) WriteFile(home + "/.xscreensaver", route.xscreensaverSettings);
  // Last of the home's steps: root made the folder and the settings file, and a file written after
  // this would stay root's in a home of mode 0700.
  ASSERT_EQ(RunCommand({"chown", "-R", user.Name(), home}), 0);
  const PackageRoot package(folder + "/root");

  VirtualScreen screen(1280, 720);
  XSession x(screen.Display());
  // A copy, since the route is shared and const; the display and home exist only for this run.
  EnvVars env = route.env;
  env["DISPLAY"] = screen.Display();
  env["HOME"] = home;
  SpawnOptions lockOptions;
  lockOptions.argv = package.Command(user.Command(env, {"xsecurelock"}));
  lockOptions.stdoutPath = folder + "/xsecurelock.log";
  lockOptions.stderrPath = folder + "/xsecurelock.log";
  Process lock(lockOptions);
  const auto started = Clock::now();

  ASSERT_TRUE(WaitUntil([&] { return !LiveOnDisplay(screen.Display(), kInstalledHack).empty(); },
                        seconds(10)))
      << "xsecurelock started no hack:\n"
      << ReadFile(folder + "/xsecurelock.log");
  const LampPanel panel(x.Width(), x.Height(), 1.0);
  ASSERT_EQ(WaitForTheTime(x, panel, seconds(10)), "");
  RecordFigure("hack: xsecurelock's start to the clock", MillisSince(started));

  // The first key opens the prompt; the password and Return unlock.
  x.Key("a");
  // Time for the prompt to open, or the password's first characters could be lost and the
  // unlocking fail.
  std::this_thread::sleep_for(seconds(1));
  for (const char* c = kPassword; *c; ++c) x.Key(std::string(1, *c));
  x.Key("Return");
  const auto entered = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return LiveOnDisplay(screen.Display(), kInstalledHack).empty(); },
                        seconds(5)))
      << "the hack still runs after the password:\n"
      << ReadFile(folder + "/xsecurelock.log");
  RecordFigure("hack: Return to the hack's end under xsecurelock", MillisSince(entered));
  // An empty result means still running after five seconds, so comparing with an optional 0 fails
  // both for that and for another exit status.
  EXPECT_EQ(lock.WaitExit(seconds(5)), std::optional<int>(0))
      << "xsecurelock did not unlock:\n"
      << ReadFile(folder + "/xsecurelock.log");
  // The process being gone does not prove its picture is, so the screen itself is read, once,
  // after the lock's end.
  EXPECT_FALSE(panel.Read(x.Capture()).has_value()) << "the clock is still shown";
}

// In the settings text, "\\\n" yields a backslash and a line break, which continues the entry,
// while "\\n" yields the two characters \n that end one program in the list. "selected: 0" counts
// from zero and so picks the only program there.
INSTANTIATE_TEST_SUITE_P(
    Routes, HackXsecurelock,
    ::testing::Values(Route{"saver", {{"XSECURELOCK_SAVER", kInstalledHack}}, nullptr},
                      // Debian's hacks are not where saver_xscreensaver looks by default.
                      Route{
                          "xscreensaver",
                          {{"XSECURELOCK_SAVER", "saver_xscreensaver"},
                           {"XSECURELOCK_XSCREENSAVER_PATH", "/usr/libexec/xscreensaver"}},
                          "mode: one\nselected: 0\n"
                          "programs: \\\n  \"Binary LED Clock\"  binaryledclock --root   \\n\\\n"}),
    [](const ::testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
