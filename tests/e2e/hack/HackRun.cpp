/*
 * Runs the hack as a child process on one shared virtual screen and judges it from outside: by the
 * live processes, its captured output and the time read off the screen. HackRun starts a process
 * itself, while HostedHack follows one that a host starts, from the clock's appearance to its end.
 * The waits poll up to a limit, and times are recorded through RecordFigure.
 */
#include "HackRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "SaverWatch.h"
#include "VirtualScreen.h"

namespace e2e {

VirtualScreen& HackScreen::Screen() {
  static VirtualScreen screen(1280, 720);
  return screen;
}

const std::string& HackScreen::Folder() {
  static const std::string folder = MakeTempDir("/tmp", "blc-hack-e2e-");
  return folder;
}

const char* HackPath() { return BLC_HACK_PATH; }

std::vector<pid_t> SaversAmong(const std::vector<pid_t>& pids) {
  std::vector<pid_t> savers;
  for (const pid_t pid : pids) {
    const std::vector<std::string> args = ProcessArgs(pid);
    // The size is checked first, so args[1] exists, and a command line with anything after --saver
    // is not counted.
    if (args.size() == 2 && args[1] == "--saver") savers.push_back(pid);
  }
  return savers;
}

HackRun::HackRun(std::vector<std::string> args, EnvVars env, const std::string& program) {
  // Numbers the output files across all runs in this process: the first gets run1.out and
  // run1.err.
  static std::atomic<int> runs{0};
  const std::string name = HackScreen::Folder() + "/run" + std::to_string(++runs);
  stdoutPath_ = name + ".out";
  stderrPath_ = name + ".err";
  SpawnOptions options;
  options.argv = {program.empty() ? HackPath() : program};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = {{"DISPLAY", HackScreen::Screen().Display()}, {"XSCREENSAVER_WINDOW", ""}};
  // The caller's variables go in last, so a test can replace DISPLAY.
  for (const auto& [name, value] : env) options.env[name] = value;
  options.stdoutPath = stdoutPath_;
  options.stderrPath = stderrPath_;
  // Taken before the spawn, so times counted from it include the process's start.
  started_ = Clock::now();
  process_ = Process(options);
}

bool HostedHack::ShowsTheClock(const std::string& figure, Clock::time_point since) {
  const bool started =
      WaitUntil([&] { return !LiveOnDisplay(display, program).empty(); }, std::chrono::seconds(10));
  EXPECT_TRUE(started) << host << " started no hack:\n" << ReadFile(hostLog);
  if (!started) return false;
  const std::string said =
      WaitForTheTime(x, LampPanel(x.Width(), x.Height(), 1.0), std::chrono::seconds(10));
  EXPECT_EQ(said, "") << "under " << host;
  // A run that never showed the time records no figure.
  if (!said.empty()) return false;
  RecordFigure(figure, MillisSince(since));
  return true;
}

void HostedHack::Ends(const std::string& after, const std::string& figure,
                      Clock::time_point since) {
  EXPECT_TRUE(
      WaitUntil([&] { return LiveOnDisplay(display, program).empty(); }, std::chrono::seconds(5)))
      << "the hack still runs after " << after << ":\n"
      << ReadFile(hostLog);
  RecordFigure(figure, MillisSince(since));
}

void HostedHack::ExpectClockGone(std::chrono::milliseconds within) {
  const LampPanel panel(x.Width(), x.Height(), 1.0);
  EXPECT_TRUE(WaitUntil([&] { return !panel.Read(x.Capture()).has_value(); }, within))
      << "the clock is still shown under " << host;
}

double PanelScale(int width, int height, double dpiScale) {
  constexpr double kPanelWidth = 5055 / 15.0, kPanelHeight = 2535 / 15.0;  // at 96 dpi
  constexpr int kMargin = 8;
  const double panelWidth = kPanelWidth * dpiScale, panelHeight = kPanelHeight * dpiScale;
  if (panelWidth <= width && panelHeight <= height) return dpiScale;
  // The margin counts only once the panel does not fit. At dpiScale 1 the panel is 337 x 169: a
  // window 337 wide keeps scale 1, one 336 wide gives 320 / 337, about 0.95.
  return dpiScale *
         std::min((width - 2 * kMargin) / panelWidth, (height - 2 * kMargin) / panelHeight);
}

std::optional<ClockTime> WaitForFace(XSession& x, const LampPanel& panel, int left, int top,
                                     int width, int height, std::chrono::milliseconds timeout) {
  std::optional<ClockTime> read;
  WaitUntil(
      [&] {
        // Each poll takes a new picture; after a timeout the result is empty.
        read = panel.Read(Crop(x.Capture(), left, top, width, height));
        return read.has_value();
      },
      timeout);
  return read;
}

}  // namespace e2e
