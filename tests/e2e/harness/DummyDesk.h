#pragma once
// A desk of several monitors: Xorg with the dummy video driver, its RandR
// outputs laid out with xrandr and the root painted bright, so that anything
// no window covers shows in a screenshot.
#include <set>
#include <string>
#include <vector>

#include "Image.h"
#include "Process.h"

namespace e2e {

// One monitor in X root coordinates.
struct DeskOutput {
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool primary = false;
};

constexpr Rgb kDeskRoot{0x30, 0x50, 0xff};

// The part of a screenshot of the whole desk that one monitor shows.
inline Image Crop(const Image& shot, const DeskOutput& output) {
  return Crop(shot, output.x, output.y, output.width, output.height);
}

class DummyDesk {
 public:
  // Config and logs go to workDirectory.
  explicit DummyDesk(const std::string& workDirectory);
  ~DummyDesk();
  DummyDesk(const DummyDesk&) = delete;
  DummyDesk& operator=(const DummyDesk&) = delete;

  const std::string& Display() const { return display_; }
  // Turns on one output per entry (DUMMY0 first), the others off, then runs
  // the full query the driver needs to see the change and paints the root.
  void Lay(const std::vector<DeskOutput>& outputs);
  const std::vector<DeskOutput>& Outputs() const { return outputs_; }

 private:
  void Xrandr(const std::vector<std::string>& arguments);
  std::string ModeFor(int width, int height);

  std::string work_;
  std::string display_;
  Process server_;
  std::vector<DeskOutput> outputs_;
  std::set<std::string> modes_;        // made with --newmode
  std::set<std::string> outputModes_;  // "output mode" pairs added
  int outputsOn_ = 1;                  // DUMMY0 is on at start
};

}  // namespace e2e
