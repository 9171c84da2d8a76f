// Starts the saver on its own (binaryledclock --saver) many times on a wlroots
// desk of the e2e suites (sway: tests/e2e/harness/SwayDesk, labwc:
// tests/e2e/labwc/LabwcDesk; two outputs, RandR's primary on HEADLESS-1) and
// looks for the clock on the primary, every other output black, each time:
//   show_stress sway|labwc HACK STARTS FOLDER [4]
// (4: four outputs instead of two, the primary still HEADLESS-1).
// The starts vary where the pointer stands and, on sway, which output sway
// focuses (where it puts a new window); a new desk every kStartsPerDesk
// starts. A shown saver is ended by a key or a one-pixel move through the
// compositor, in turn.
// A start whose clock is not seen within kShownWithin keeps what the desk
// showed in FOLDER (shots, the window tree, the saver's window properties,
// the compositor's log since the start). Prints a line per start and, last,
// "<desk> <release>, <n> outputs: shown N of M starts". Needs root. Not a test: nothing is
// asserted; the exit status is 0 whatever the count.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Checks.h"
#include "Files.h"
#include "LabwcDesk.h"
#include "LampPanel.h"
#include "Process.h"
#include "SwayDesk.h"
#include "Wait.h"

namespace {

using e2e::WlrootsDesk;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr int kStartsPerDesk = 25;
constexpr seconds kShownWithin{5};
// The saver counts no move in its first moments; a move before them ends nothing.
constexpr milliseconds kMoveAfter{700};

// Two outputs, or four: the more covers the saver lays before its window, the
// more often wlroots 0.20's window manager misses the window's map.
std::vector<e2e::WlrOutput> kOutputs = {{1280, 720, 0, 0}, {1024, 768, 1280, 0}};
const std::vector<e2e::WlrOutput> kMore = {{800, 600, 2304, 0}, {800, 600, 3104, 0}};

struct Desk {
  std::unique_ptr<e2e::SwayDesk> sway;
  std::unique_ptr<e2e::LabwcDesk> labwc;
  WlrootsDesk& Get() { return sway ? static_cast<WlrootsDesk&>(*sway) : *labwc; }
};

Desk OpenDesk(const std::string& kind, const std::string& hack, const std::string& base,
              std::string& installed) {
  Desk desk;
  if (kind == "sway") {
    desk.sway = std::make_unique<e2e::SwayDesk>(kOutputs, base);
    installed = desk.sway->Install(hack);
  } else {
    desk.labwc =
        std::make_unique<e2e::LabwcDesk>(kOutputs, base, "", std::vector<std::string>{hack});
    installed = desk.labwc->Installed(hack);
  }
  return desk;
}

std::string Release(WlrootsDesk& desk, const std::string& kind) {
  std::string version = desk.Run({kind, "--version"});
  while (!version.empty() && (version.back() == '\n' || version.back() == ' ')) version.pop_back();
  return version;
}

std::string RunOrError(WlrootsDesk& desk, const std::vector<std::string>& argv) {
  try {
    return desk.Run(argv);
  } catch (const std::exception& error) {
    return std::string("(failed: ") + error.what() + ")\n";
  }
}

// The X windows named by the saver's class, and their properties.
std::string SaverWindows(WlrootsDesk& desk) {
  const std::string tree = RunOrError(desk, {"xwininfo", "-root", "-tree"});
  std::string report = tree + "\n== the root\n" +
                       RunOrError(desk, {"xprop", "-root", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW",
                                         "_NET_SUPPORTING_WM_CHECK"});
  std::istringstream lines(tree);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("binaryledclock") == std::string::npos) continue;
    const std::size_t id = line.find("0x");
    if (id == std::string::npos) continue;
    const std::string window = line.substr(id, line.find(' ', id) - id);
    report += "\n== " + window + "\n" + RunOrError(desk, {"xwininfo", "-id", window}) +
              RunOrError(desk, {"xprop", "-id", window});
  }
  return report;
}

void Keep(WlrootsDesk& desk, const std::string& kind, const std::string& name,
          std::size_t logFrom) {
  for (int output = 0; output < static_cast<int>(kOutputs.size()); ++output) {
    e2e::WriteFile(
        name + "-" + WlrootsDesk::OutputName(output) + ".ppm",
        RunOrError(desk, {"grim", "-t", "ppm", "-o", WlrootsDesk::OutputName(output), "-"}));
  }
  if (kind == "sway")
    e2e::WriteFile(name + "-tree.json", RunOrError(desk, {"swaymsg", "-t", "get_tree"}));
  e2e::WriteFile(name + "-windows.txt", SaverWindows(desk));
  const std::string log = desk.Log();
  e2e::WriteFile(name + "-compositor.log", log.size() > logFrom ? log.substr(logFrom) : log);
}

// Ends the saver: a key (Escape: wtype's keys reach X clients as Escape on
// sway 1.12) or a one-pixel move, then the other, then SIGTERM; how it ended.
std::string End(WlrootsDesk& desk, e2e::Process& saver, bool keyFirst) {
  for (int step = 0; step < 2; ++step) {
    const bool key = keyFirst == (step == 0);
    key ? desk.Key("Escape") : desk.PointerBy(1, 0);
    if (saver.WaitExit(seconds(2)).has_value()) return key ? "key" : "move";
  }
  ::kill(saver.Pid(), SIGTERM);
  saver.WaitExit(seconds(2));
  return "SIGTERM";
}

}  // namespace

int main(int argc, char** argv) {
  const bool four = argc == 6 && std::string(argv[5]) == "4";
  if ((argc != 5 && !four) || (std::string(argv[1]) != "sway" && std::string(argv[1]) != "labwc")) {
    std::fprintf(stderr, "usage: %s sway|labwc HACK STARTS FOLDER [4]\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], hack = argv[2], folder = argv[4];
  const int starts = std::atoi(argv[3]);
  if (four) kOutputs.insert(kOutputs.end(), kMore.begin(), kMore.end());
  const std::string why = kind == "sway"
                              ? e2e::SwayDesk::Unavailable()
                              : e2e::LabwcDesk::Unavailable() + e2e::LabwcDesk::Missing();
  if (!why.empty()) {
    std::printf("%s: not run: %s\n", kind.c_str(), why.c_str());
    return 0;
  }
  std::filesystem::create_directories(folder);
  const e2e::LampPanel panel(kOutputs[0].width, kOutputs[0].height, 1.0);

  int shown = 0, endedAlone = 0, run = 0;
  std::string release;
  std::vector<double> shownMs;
  while (run < starts) {
    std::string installed;
    Desk opened = OpenDesk(kind, hack, "/tmp", installed);
    WlrootsDesk& desk = opened.Get();
    if (release.empty()) release = Release(desk, kind);
    const int firstOfDesk = run + 1;
    bool failedHere = false;
    for (int i = 0; i < kStartsPerDesk && run < starts; ++i) {
      ++run;
      const int pointer = run % 2;
      const int focus = (run / 2) % 2;
      const bool keyFirst = (run / 4) % 2 == 1;
      const e2e::WlrOutput& on = kOutputs[pointer];
      desk.PointerTo(on.x + on.width / 2, on.y + on.height / 2);
      if (opened.sway) opened.sway->FocusOutput(focus);
      // XWayland forgets the primary with its last client: set again each time.
      desk.SetPrimary(0);
      const std::size_t logFrom = desk.Log().size();
      const std::string log = "saver" + std::to_string(run);
      const auto started = Clock::now();
      e2e::Process saver = desk.Start({installed, "--saver"}, log);
      const std::string problem = e2e::WaitForClockOnPrimaryOthersBlack(
          [&](int output) { return desk.Shot(output); }, static_cast<int>(kOutputs.size()), 0,
          panel, WlrootsDesk::OutputName, kShownWithin);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      std::string line = "start " + std::to_string(run) + " pointer " +
                         WlrootsDesk::OutputName(pointer) +
                         (opened.sway ? " focus " + WlrootsDesk::OutputName(focus) : "");
      if (saver.Exited()) {
        ++endedAlone;
        const std::optional<int> status = saver.WaitExit(milliseconds(0));
        line += ": ended by itself with status " + std::to_string(status.value_or(-1)) + " (" +
                e2e::ReadFile(desk.Folder() + "/" + log + ".err") + ")";
      } else if (problem.empty()) {
        ++shown;
        shownMs.push_back(ms);
        std::this_thread::sleep_until(started + kMoveAfter);
        line += ": shown after " + std::to_string(static_cast<int>(ms)) + " ms, ended by " +
                End(desk, saver, keyFirst);
      } else {
        const std::string name = folder + "/start" + std::to_string(run);
        Keep(desk, kind, name, logFrom);
        failedHere = true;
        line += ": NOT SHOWN (" + problem + "), kept as " + name + "-*, ended by " +
                End(desk, saver, keyFirst);
      }
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      // The next saver only once this one's windows are gone.
      e2e::WaitUntil([&] { return desk.ProcessesOf(installed).empty(); }, seconds(2));
    }
    // The whole log of a desk where a start failed, the good starts beside it.
    if (failedHere) {
      e2e::WriteFile(folder + "/desk-from-start" + std::to_string(firstOfDesk) + ".log",
                     desk.Log());
    }
  }
  std::sort(shownMs.begin(), shownMs.end());
  std::printf(
      "%s %s, %zu outputs: shown %d of %d starts (ended by itself %d); start to shown median "
      "%.0f ms, worst %.0f ms\n",
      kind.c_str(), release.c_str(), kOutputs.size(), shown, run, endedAlone,
      shownMs.empty() ? 0.0 : shownMs[shownMs.size() / 2], shownMs.empty() ? 0.0 : shownMs.back());
  return 0;
}
