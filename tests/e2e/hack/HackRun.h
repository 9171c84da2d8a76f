#pragma once
// The native hack started on the test's screen, as a host starts it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Figures.h"
#include "Files.h"
#include "LampPanel.h"
#include "Process.h"
#include "VirtualScreen.h"
#include "Wait.h"
#include "XSession.h"

namespace e2e {

// The one screen of the run and a folder for the hacks' output.
struct HackScreen {
  static VirtualScreen& Screen();
  static const std::string& Folder();
};

class HackRun {
 public:
  // program: a copy of the hack elsewhere; the built one when empty.
  HackRun(std::vector<std::string> args, EnvVars env = {}, const std::string& program = "");

  Process& process() { return process_; }
  Clock::time_point Started() const { return started_; }
  std::string Stderr() const { return ReadFile(stderrPath_); }
  std::string Stdout() const { return ReadFile(stdoutPath_); }
  std::optional<int> WaitExit(std::chrono::milliseconds timeout) {
    return process_.WaitExit(timeout);
  }

 private:
  std::string stdoutPath_, stderrPath_;
  Clock::time_point started_;
  Process process_;
};

// The built hack, for tests that copy it elsewhere.
const char* HackPath();
// Those of pids that run a saver on its own: a program with the one argument
// --saver (a desk's processes of the hack, the watcher's child among them).
std::vector<pid_t> SaversAmong(const std::vector<pid_t>& pids);

// The name of the saver's window (--saver), the one that takes the focus.
constexpr char kSaverTitle[] = "Binary LED Clock";
// The saver on its own counts no move in its first moments after it took the
// focus (300 ms, desktop/x11/PointerTrack.h), and nothing shows their end: a
// test lets them pass, with room for a loaded machine, before it moves the
// pointer. The saver must not end by itself in them.
constexpr std::chrono::milliseconds kPastFirstMoments{600};

// The hack as a host runs it on a screen of the host's: started by the host,
// found by the screen's display, read off the screen, with the host's log in
// each failure.
struct HostedHack {
  const char* host;  // "the daemon", "xsecurelock", for the failures
  XSession& x;
  std::string display, program, hostLog;

  // The host started the program and the screen shows the time, each within
  // 10 s; the figure counts from `since`. False, with a failure, otherwise.
  bool ShowsTheClock(const std::string& figure, Clock::time_point since);
  // No live program on the display within 5 s of `since`, the input (named
  // by `after`) that ends it; the figure.
  void Ends(const std::string& after, const std::string& figure, Clock::time_point since);
  // The clock no longer shows, within the time given.
  void ExpectClockGone(std::chrono::milliseconds within);
};

// The scale the hack draws its panel at in a window of that size, at
// dpiScale (dpi / 96): smaller only where the panel does not fit.
double PanelScale(int width, int height, double dpiScale);

// Waits until the area of the screen reads as a clock; the time it read.
std::optional<ClockTime> WaitForFace(XSession& x, const LampPanel& panel, int left, int top,
                                     int width, int height, std::chrono::milliseconds timeout);

}  // namespace e2e
