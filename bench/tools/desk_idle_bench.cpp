// The idle watcher's figures on a compositor, on the e2e suites' desks: GNOME
// (mutter's idle monitor; tests/e2e/gnome/GnomeDesk, gnome-shell headless),
// KWin or sway (ext_idle_notifier_v1; tests/e2e/kwin/KwinDesk, kwin_wayland
// --virtual, one output; tests/e2e/harness/SwayDesk, sway headless), 1280x720:
//   desk_idle_bench gnome|kwin|sway HACK FRAME_WATCH WINDOW_SECONDS REPEATS STARTS
// Per repeat, each alone for the window: (w) --idle 3600 with no input, (u)
// --idle 14 with the pointer moved by one pixel every 4 s through the
// compositor (which tells the watcher nothing until the idle time is
// reached). Prints per run "prog rep cpu_min wakeups_min hwm_kb rss_kb pss_kb
// private_kb dirty_kb status" as bench/idle.sh does (prog: the desk's name
// and w or u), from 2 s after the start to the end of the window. Then --idle
// 2 for STARTS starts: the last input is a key through the compositor, timed
// as it is sent (the compositor has it a little later: an upper bound); the first frame is the
// saver's look first read from its window by FRAME_WATCH inside the desk (the same monotonic
// clock); prints "late_ms=<ms>" per start. Needs root (the desks' namespaces). Not a test: nothing
// is asserted.
#include <glob.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Files.h"
#include "GnomeDesk.h"
#include "KwinDesk.h"
#include "Process.h"
#include "SwayDesk.h"
#include "Wait.h"

namespace {

using e2e::GnomeDesk;
using e2e::KwinDesk;
using e2e::SwayDesk;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A key that ends the saver, through the compositor; returns once it has it.
void Key(GnomeDesk& desk) { desk.Key(30); }  // KEY_A
void Key(KwinDesk& desk) { desk.Key(30); }
void Key(SwayDesk& desk) { desk.Key("a"); }

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::vector<std::string> Files(const std::string& pattern) {
  std::vector<std::string> files;
  glob_t found{};
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    files.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
  }
  globfree(&found);
  return files;
}

// The first number of each file, summed (each thread's schedstat).
long long SumFirst(const std::string& pattern) {
  long long total = 0;
  for (const std::string& file : Files(pattern)) total += std::atoll(e2e::ReadFile(file).c_str());
  return total;
}

// A field's number ("Name: 123 kB") summed over the files.
long long SumField(const std::string& pattern, const std::string& field) {
  long long total = 0;
  for (const std::string& file : Files(pattern)) {
    std::istringstream lines(e2e::ReadFile(file));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(field + ":", 0) == 0) total += std::atoll(line.c_str() + field.size() + 1);
    }
  }
  return total;
}

std::string Proc(pid_t pid, const std::string& rest) {
  return "/proc/" + std::to_string(pid) + "/" + rest;
}
long long CpuNs(pid_t pid) { return SumFirst(Proc(pid, "task/*/schedstat")); }
long long Switches(pid_t pid) {
  return SumField(Proc(pid, "task/*/status"), "voluntary_ctxt_switches") +
         SumField(Proc(pid, "task/*/status"), "nonvoluntary_ctxt_switches");
}
long long Kb(pid_t pid, const std::string& file, const std::string& field) {
  return SumField(Proc(pid, file), field);
}

// The watcher's pid as this process sees it, once it runs.
template <typename Desk>
pid_t WatcherOf(Desk& desk, const std::string& hack) {
  pid_t found = 0;
  e2e::WaitUntil(
      [&] {
        for (const pid_t pid : desk.ProcessesOf(hack)) {
          const std::vector<std::string> args = e2e::ProcessArgs(pid);
          if (args.size() > 1 && args[1] == "--idle") found = pid;
        }
        return found != 0;
      },
      seconds(10), milliseconds(20));
  return found;
}

template <typename Desk>
bool SaverRuns(Desk& desk, const std::string& hack) {
  for (const pid_t pid : desk.ProcessesOf(hack)) {
    const std::vector<std::string> args = e2e::ProcessArgs(pid);
    if (args.size() > 1 && args[1] == "--saver") return true;
  }
  return false;
}

template <typename Desk>
void Waiting(Desk& desk, const std::string& hack, const std::string& prog, int rep,
             const char* idle, bool input, int window) {
  Key(desk);
  e2e::Process watcher = desk.Start({hack, "--idle", idle}, prog + "-watcher");
  const pid_t pid = WatcherOf(desk, hack);
  if (!pid) {
    std::fprintf(stderr, "desk_idle_bench: no watcher runs: %s",
                 e2e::ReadFile(desk.Folder() + "/" + prog + "-watcher.err").c_str());
    std::printf("%s %d 0 0 0 0 0 0 0 no-watcher\n", prog.c_str(), rep);
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  auto nextInput = started + seconds(4);
  auto at = [&](int s) { return started + seconds(s); };
  std::this_thread::sleep_until(at(2));
  const long long t0 = MonotonicNs(), ns0 = CpuNs(pid), sw0 = Switches(pid);
  while (std::chrono::steady_clock::now() < at(window)) {
    if (input && std::chrono::steady_clock::now() >= nextInput) {
      desk.PointerBy(1, 0);
      nextInput += seconds(4);
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  const long long t1 = MonotonicNs(), ns1 = CpuNs(pid), sw1 = Switches(pid);
  const char* status = watcher.Exited()        ? "ended-early"
                       : SaverRuns(desk, hack) ? "saver-started"
                                               : "ok";
  const double minutes = static_cast<double>(t1 - t0) / 60e9;
  std::printf("%s %d %.6f %.2f %lld %lld %lld %lld %lld %s\n", prog.c_str(), rep,
              static_cast<double>(ns1 - ns0) / 1e9 / minutes,
              static_cast<double>(sw1 - sw0) / minutes, Kb(pid, "status", "VmHWM"),
              Kb(pid, "smaps_rollup", "Rss"), Kb(pid, "smaps_rollup", "Pss"),
              Kb(pid, "smaps_rollup", "Private_Clean") + Kb(pid, "smaps_rollup", "Private_Dirty"),
              Kb(pid, "smaps_rollup", "Private_Dirty"), status);
  std::fflush(stdout);
  watcher.Signal(SIGTERM);
  if (!watcher.WaitExit(seconds(5))) watcher.Kill();
}

template <typename Desk>
void Starts(Desk& desk, const std::string& hack, const std::string& watch, int starts) {
  e2e::Process frames = desk.Start({watch, "120", std::to_string(starts)}, "frames");
  const std::string out = desk.Folder() + "/frames.out";
  if (!e2e::WaitUntil([&] { return e2e::ReadFile(out).find("ready") != std::string::npos; },
                      seconds(10))) {
    std::fprintf(stderr, "desk_idle_bench: frame_watch did not start: %s\n",
                 e2e::ReadFile(desk.Folder() + "/frames.err").c_str());
    return;
  }
  long long lastInput = MonotonicNs();
  Key(desk);
  e2e::Process watcher = desk.Start({hack, "--idle", "2"}, "starts-watcher");
  std::vector<long long> shown;
  for (int start = 0; start < starts; ++start) {
    const bool seen = e2e::WaitUntil(
        [&] {
          shown.clear();
          std::istringstream lines(e2e::ReadFile(out));
          std::string line;
          while (std::getline(lines, line)) {
            if (line.rfind("shown_ns=", 0) == 0) shown.push_back(std::atoll(line.c_str() + 9));
          }
          return static_cast<int>(shown.size()) > start;
        },
        seconds(12), milliseconds(5));
    if (!seen) {
      std::fprintf(stderr, "desk_idle_bench: no saver in start %d\n", start + 1);
      break;
    }
    std::printf("late_ms=%.1f\n",
                static_cast<double>(shown[start] - (lastInput + 2000000000LL)) / 1e6);
    std::fflush(stdout);
    // Once it can take keys: the key that ends it is the next idle time's last input.
    std::this_thread::sleep_for(milliseconds(500));
    lastInput = MonotonicNs();
    Key(desk);
    if (!e2e::WaitUntil([&] { return !SaverRuns(desk, hack); }, seconds(3))) {
      std::fprintf(stderr, "desk_idle_bench: a key did not end the saver\n");
      break;
    }
  }
  watcher.Signal(SIGTERM);
  if (!watcher.WaitExit(seconds(5))) watcher.Kill();
  frames.Signal(SIGTERM);
  frames.WaitExit(seconds(2));
}

template <typename Desk>
void Run(Desk& desk, const std::string& name, char** argv, int window, int repeats, int starts) {
  const std::string hack = desk.Install(argv[2]);
  desk.Install(std::string(argv[2]) + "-idle");  // the watcher --idle becomes, beside it
  const std::string watch = desk.Install(argv[3]);
  for (int rep = 1; rep <= repeats; ++rep) {
    Waiting(desk, hack, name + "w", rep, "3600", false, window);
    Waiting(desk, hack, name + "u", rep, "14", true, window);
  }
  Starts(desk, hack, watch, starts);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc == 7 ? argv[1] : "";
  if (name != "gnome" && name != "kwin" && name != "sway") {
    std::fputs(
        "usage: desk_idle_bench gnome|kwin|sway HACK FRAME_WATCH WINDOW_SECONDS REPEATS STARTS\n",
        stderr);
    return 64;
  }
  const int window = std::atoi(argv[4]), repeats = std::atoi(argv[5]), starts = std::atoi(argv[6]);
  const std::string why = name == "gnome"  ? GnomeDesk::Unavailable() + GnomeDesk::Missing()
                          : name == "kwin" ? KwinDesk::Unavailable() + KwinDesk::Missing()
                                           : SwayDesk::Unavailable();
  if (!why.empty()) {
    std::fprintf(stderr, "desk_idle_bench: no %s desk here: %s\n", name.c_str(), why.c_str());
    return 69;
  }
  try {
    if (name == "gnome") {
      GnomeDesk desk({"1280x720"}, "/tmp");
      Run(desk, name, argv, window, repeats, starts);
    } else if (name == "kwin") {
      KwinDesk desk(1, "/tmp");
      Run(desk, name, argv, window, repeats, starts);
    } else {
      SwayDesk desk({{1280, 720, 0, 0}}, "/tmp");
      Run(desk, name, argv, window, repeats, starts);
    }
  } catch (const std::exception& failed) {
    std::fprintf(stderr, "desk_idle_bench: %s\n", failed.what());
    return 1;
  }
  return 0;
}
