#pragma once
// The native hack started on the test's screen, as a host starts it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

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

// Waits until the area of the screen reads as a clock; the time it read.
std::optional<ClockTime> WaitForFace(XSession& x, const LampPanel& panel, int left, int top,
                                     int width, int height, std::chrono::milliseconds timeout);

}  // namespace e2e
