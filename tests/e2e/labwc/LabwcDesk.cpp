#include "LabwcDesk.h"

#include <filesystem>
#include <initializer_list>
#include <stdexcept>

#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// An 8x8 PNG of kLabwcBackground, tiled by swaybg. Its solid_color mode
// draws a one-pixel buffer scaled to the output, which labwc's pixman renderer
// filters into a gradient that is the colour only at the centre.
const char kBackgroundPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
    "\x00\x00\x00\x08\x00\x00\x00\x08\x08\x02\x00\x00\x00\x4b\x6d\x29"
    "\xdc\x00\x00\x00\x11\x49\x44\x41\x54\x78\xda\x63\x30\x08\xf8\x8f"
    "\x15\x31\x0c\x2d\x09\x00\x36\x33\x5f\xc1\x93\x23\xec\x9d\x00\x00"
    "\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

}  // namespace

std::string LabwcDesk::Unavailable() {
  const std::string isolated = IsolatedCompositor::Unavailable();
  if (!isolated.empty()) return isolated;
  if (Release() == "debian 12") return "Debian 12 has no labwc";
  return "";
}

std::string LabwcDesk::Missing() {
  for (const char* program : {"labwc", "wlr-randr", "swaybg", "swayidle", "Xwayland", "grim",
                              "xrandr", "xdpyinfo", "xwininfo"}) {
    if (!OnPath(program)) return std::string(program) + " is not installed (scripts/deps.sh test)";
  }
  return "";
}

LabwcDesk::LabwcDesk(const std::vector<LabwcOutput>& outputs, const std::string& base,
                     const std::string& autostart, const std::vector<std::string>& programs,
                     const std::string& rc)
    : WlrootsDesk("labwc", outputs) {
  CompositorOptions options;
  // labwc runs the autostart file with sh once it is up, as it does for a user.
  options.files[".config/labwc/background.png"] =
      std::string(kBackgroundPng, sizeof kBackgroundPng - 1);
  options.files[".config/labwc/autostart"] =
      "export PATH=\"$HOME/bin:$PATH\"\n"
      "swaybg -i \"$HOME/.config/labwc/background.png\" -m tile >/dev/null 2>&1 &\n" +
      autostart;
  if (!rc.empty()) options.files[".config/labwc/rc.xml"] = rc;
  options.argv = {"labwc", "-d"};
  // Before the start: the autostart file's idle tool may fire soon after it.
  options.programs = programs;
  Launch(options, base, [this] { Boot(); });
}

void LabwcDesk::Boot() {
  WaitForWaylandDisplay();

  // The headless outputs start at 1280x720, side by side; one wlr-randr call
  // lays them out as asked.
  std::vector<std::string> layout = {"wlr-randr"};
  for (std::size_t i = 0; i < Outputs().size(); ++i) {
    const LabwcOutput& o = Outputs()[i];
    for (const std::string& word :
         {std::string("--output"), OutputName(static_cast<int>(i)), std::string("--custom-mode"),
          std::to_string(o.width) + "x" + std::to_string(o.height), std::string("--pos"),
          std::to_string(o.x) + "," + std::to_string(o.y)}) {
      layout.push_back(word);
    }
  }
  const bool laidOut = WaitUntil(
      [&] {
        try {
          Run(layout);
          return true;
        } catch (const std::runtime_error&) {
          return false;  // not yet answering
        }
      },
      seconds(10), milliseconds(50));
  if (!laidOut) throw Error("wlr-randr gets no answer: " + Log());

  StartInput();
  WaitForOutputs();
}

std::string LabwcDesk::Installed(const std::string& program) const {
  return Folder() + "/bin/" + std::filesystem::path(program).filename().string();
}

}  // namespace e2e
