#pragma once
// RandR's monitors as `xrandr --listmonitors` lists them, in its order.
#include <string>
#include <vector>

namespace e2e {

struct RandrMonitor {
  std::string name;
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool primary = false;
};

// Throws std::runtime_error on a line it cannot read.
std::vector<RandrMonitor> ParseListMonitors(const std::string& listing);

}  // namespace e2e
