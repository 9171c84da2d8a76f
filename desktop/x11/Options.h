#pragma once
// The hack's command line and the host's environment, as XScreenSaver's own
// hacks read them: where to draw and which chime file to play.
#include <stdexcept>
#include <string>
#include <vector>

namespace desktop::x11 {

constexpr char kUsage[] =
    "usage: binaryledclock [--root | --window-id ID] [--chime FILE] [--version]";

enum class Target { OwnWindow, HostWindow, Root };

struct Options {
  Target target = Target::OwnWindow;
  unsigned long window = 0;  // for HostWindow
  std::string chime;         // stands in for hour.wav when not empty
  bool version = false;
  bool help = false;
};

// A command line or window id that cannot be used; the text is one line.
class BadArguments : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A window id in decimal or 0x-hex that fits in 32 bits.
bool ParseWindowId(const std::string& text, unsigned long& id);

// The first of: the host's window variable (when set and not empty),
// --window-id, --root, a window of our own. Throws BadArguments.
Options ParseOptions(const std::vector<std::string>& args, const char* hostWindowVariable);

}  // namespace desktop::x11
