/*
 * Turns the text of `xrandr --listmonitors` into records in the order of its lines. The first line
 * is dropped unread, so an empty text gives an empty list, while a later line that does not parse
 * ends the whole call with an exception.
 */
#include "RandrMonitors.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace e2e {

// " 0: +*NAME 1024/271x768/203+1280+0  NAME" after a line "Monitors: N".
std::vector<RandrMonitor> ParseListMonitors(const std::string& listing) {
  std::vector<RandrMonitor> monitors;
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string index, name, geometry;
    words >> index >> name >> geometry;
    RandrMonitor m;
    m.primary = name.find('*') != std::string::npos;
    const auto start = name.find_first_not_of("+*");
    if (start != std::string::npos) m.name = name.substr(start);
    // The %*d fields skip the millimetres and do not count as converted, so
    // 1024/271x768/203+1280+0 yields exactly four values: 1024, 768, 1280 and 0.
    if (m.name.empty() || std::sscanf(geometry.c_str(), "%d/%*dx%d/%*d+%d+%d", &m.width, &m.height,
                                      &m.x, &m.y) != 4) {
      throw std::runtime_error("xrandr --listmonitors said \"" + line + "\"");
    }
    monitors.push_back(m);
  }
  return monitors;
}

}  // namespace e2e
