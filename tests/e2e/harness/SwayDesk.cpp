/*
 * Writes a sway configuration from the list of outputs, starts sway with it and brings the desk up
 * step by step until its outputs are confirmed. The constructor hands Boot to Launch, which calls
 * it once the compositor object exists. Afterwards Sway and FocusOutput steer the running
 * compositor through swaymsg, which depends on the socket variable that Boot sets.
 */
#include "SwayDesk.h"

#include <initializer_list>
#include <stdexcept>

#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

}  // namespace

std::string SwayDesk::Unavailable() {
  const std::string isolated = IsolatedCompositor::Unavailable();
  if (!isolated.empty()) return isolated;
  for (const char* program :
       {"sway", "swaymsg", "swaybg", "swayidle", "Xwayland", "grim", "xrandr", "xev", "xdpyinfo"}) {
    if (!OnPath(program)) return std::string(program) + " is not installed";
  }
  return "";
}

SwayDesk::SwayDesk(const std::vector<SwayOutput>& outputs, const std::string& base)
    : WlrootsDesk("sway", outputs) {
  CompositorOptions options;
  // mouse_warping none: a change of focus leaves the pointer where it is, so
  // the two can be set apart, as a keyboard user does.
  std::string config =
      "xwayland enable\ndefault_border none\nmouse_warping none\n"
      "output * bg #3050ff solid_color\n";
  for (std::size_t i = 0; i < Outputs().size(); ++i) {
    const SwayOutput& o = Outputs()[i];
    // Size and place are set explicitly because WaitForOutputs later looks for a monitor with
    // exactly these four numbers.
    config += "output " + OutputName(static_cast<int>(i)) + " resolution " +
              std::to_string(o.width) + "x" + std::to_string(o.height) + " position " +
              std::to_string(o.x) + " " + std::to_string(o.y) + "\n";
  }
  options.files["sway.config"] = config;
  options.argv = {"sway", "-c", "sway.config", "-d"};
  // Boot runs inside Launch so that an exception from it closes the input and keeps the desk's
  // folder.
  Launch(options, base, [this] { Boot(); });
}

void SwayDesk::Boot() {
  // sway names its sockets itself, whatever WAYLAND_DISPLAY says.
  const std::string swaySocket = Compositor().WaitForSocket(
      [](const std::string& name) { return name.rfind("sway-ipc.", 0) == 0; }, seconds(10));
  WaitForWaylandDisplay();
  // swaymsg finds sway through SWAYSOCK, so this has to come before the first swaymsg call below.
  Compositor().SetClientEnv("SWAYSOCK", Compositor().RuntimeDir() + "/" + swaySocket);
  // The socket's name can appear before sway answers on it. Each try is a fresh swaymsg with 2 s
  // to succeed, so one that hangs does not use up the whole wait.
  const bool answers = WaitUntil(
      [&] {
        Process version(
            SpawnOptions{Compositor().Inside({"swaymsg", "-t", "get_version"}, {}), {}});
        return version.WaitExit(seconds(2)) == 0;
      },
      seconds(10), milliseconds(20));
  if (!answers) throw Error("swaymsg gets no answer");
  StartInput();
  WaitForOutputs();
}

std::string SwayDesk::Sway(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"swaymsg"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv);
}

void SwayDesk::FocusOutput(int output) { Sway({"focus", "output", OutputName(output)}); }

}  // namespace e2e
