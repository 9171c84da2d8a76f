// How the hack ends: never on input, at once on SIGTERM or SIGINT and by that
// signal, as its host expects, and with one clear line and its own code for
// bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Figures.h"
#include "HackRun.h"
#include "VirtualScreen.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Each signal gets a run of its own, which first has to outlast pointer moves, keys and a click.
TEST(HackEnd, InputLeavesItRunningSignalsEndItAtOnce) {
  XSession x(HackScreen::Screen().Display());
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    HackRun run({"--root"});
    const LampPanel panel(x.Width(), x.Height(), 1.0);
    // Input sent before the face shows could miss the hack, and the check that it keeps running
    // would then prove nothing.
    ASSERT_TRUE(WaitForFace(x, panel, 0, 0, x.Width(), x.Height(), seconds(10)));
    // The host watches for activity, not the hack.
    x.MoveTo(10, 10);
    x.MoveBy(300, 200);
    x.Key("a");
    x.Key("Escape");
    x.Click(1);
    EXPECT_FALSE(run.WaitExit(milliseconds(1500)).has_value()) << "ended on input";

    // Taken before the signal goes out, so the figure covers the whole way to the exit.
    const auto sent = Clock::now();
    run.process().Signal(signal);
    EXPECT_TRUE(run.WaitExit(seconds(1)).has_value());
    // An exit with a code of its own would pass the wait above but fail here: the process has to
    // die by the very signal sent.
    EXPECT_EQ(run.process().KilledBy(), signal);
    RecordFigure("hack: signal to exit", MillisSince(sent));
    EXPECT_EQ(run.Stderr(), "");
    EXPECT_EQ(run.Stdout(), "");
  }
}

// Code 2 is for words that cannot be read or combined, code 1 for well-formed ones whose window,
// display or idle source cannot be had. XSCREENSAVER_WINDOW shows both: "nope" is no number and
// gives 2, while "0" reads as a number and gives 1, as there is no window 0x0.
TEST(HackEnd, BadInputOneLineAndItsCode) {
  const struct {
    std::vector<std::string> args;
    EnvVars env;
    int code;
    const char* says;
  } cases[] = {
      {{"--bogus"}, {}, 2, "unknown option \"--bogus\"; usage: binaryledclock"},
      {{"--window-id", "abc"}, {}, 2, "window id \"abc\" is not a number; usage:"},
      {{"--window-id"}, {}, 2, "--window-id needs a value; usage:"},
      {{"--idle"}, {}, 2, "--idle needs a value; usage:"},
      {{"--idle", "0"}, {}, 2, "--idle \"0\" is no whole number of seconds"},
      {{"-idle", "2", "-saver"}, {}, 2, "--idle cannot be used with --saver; usage:"},
      {{"--idle", "2", "--window-id", "5"}, {}, 2, "--idle cannot be used with --window-id"},
      {{"--root"}, {{"XSCREENSAVER_WINDOW", "nope"}}, 2, "XSCREENSAVER_WINDOW \"nope\""},
      {{"--window-id", "0x7ffffff0"}, {}, 1, "no window 0x7ffffff0 on this display"},
      {{"--root"}, {{"XSCREENSAVER_WINDOW", "0"}}, 1, "no window 0x0"},
      {{"--root"}, {{"DISPLAY", ":4999"}}, 1, "cannot open display \":4999\""},
      {{"--idle", "2"}, {{"DISPLAY", ":4999"}}, 1, "no idle source: cannot open display \":4999\""},
      {{"--idle", "2"},
       {{"WAYLAND_DISPLAY", "blc-none"}, {"XDG_RUNTIME_DIR", "/tmp"}},
       1,
       "no idle source: cannot connect to Wayland display \"blc-none\""},
      {{"--idle", "2"},
       {{"WAYLAND_DISPLAY", "blc-none"}, {"XDG_RUNTIME_DIR", ""}},
       1,
       "no idle source: XDG_RUNTIME_DIR is not set"},
  };
  for (const auto& c : cases) {
    HackRun run(c.args, c.env);
    const std::string trace = c.args.empty() ? "" : c.args[0];
    // A hack still running after five seconds yields no code at all, which equals neither 1 nor 2,
    // so a hang fails here too.
    EXPECT_EQ(run.WaitExit(seconds(5)), c.code) << trace;
    const std::string said = run.Stderr();
    EXPECT_NE(said.find(c.says), std::string::npos) << trace << ": " << said;
    // Counting line ends catches a second message or a missing newline, which the search for a
    // part of the text would let through.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << trace << ": " << said;
  }
}

// Even a file named outright on the command line may be absent: the hack runs on, says nothing,
// and still ends by SIGTERM.
TEST(HackEnd, MissingChimeFileIsSilence) {
  HackRun run({"--root", "--chime", "/nonexistent/bell.wav"});
  EXPECT_FALSE(run.WaitExit(milliseconds(1500)).has_value());
  run.process().Signal(SIGTERM);
  EXPECT_TRUE(run.WaitExit(seconds(1)).has_value());
  EXPECT_EQ(run.process().KilledBy(), SIGTERM);
  EXPECT_EQ(run.Stderr(), "");
}

// The whole output is compared, so anything printed besides the name, the build's version and one
// newline fails.
TEST(HackEnd, VersionIsTheProjectsVersion) {
  HackRun run({"--version"});
  EXPECT_EQ(run.WaitExit(seconds(5)), 0);
  EXPECT_EQ(run.Stdout(), std::string("binaryledclock ") + BLC_PROJECT_VERSION + "\n");
}

}  // namespace
}  // namespace e2e
